#!/usr/bin/python
# -*- coding: utf-8 -*-
# Drives Calvex's unattended set-up; everything it checks and writes is Calvex's own.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: calvex
short_description: Set up a Zorvan POS installation's Register.ini and database aliases
description:
  - Runs C(calvex --apply - --json) in the installation folder, with the given settings as its
    answers, so the installation is set up exactly as pressing OK in the Calvex window would set it
    up, with the same checks of the paths with the same messages, the same writes of C(Register.ini)
    (byte for byte, other keys and comments kept) and the same registration of the suite's five
    database aliases in C(DbAliases.cfg), with the backups OK keeps.
  - When nothing would change, nothing is written (no backup either), so a second run with the
    same settings reports no change.
  - In check mode Calvex validates and reports what would change, writing nothing. In diff mode
    the unified diff of both files is returned.
version_added: "10.7.10"
author: Calvex developers
options:
  path:
    description:
      - The installation folder, which holds C(calvex) and C(Register.ini).
    type: path
    required: true
  settings:
    description:
      - The sections of C(Register.ini), each a mapping of keys to the values to set, as the
        window would hold them. Only keys the window loads or OK writes are accepted
        (C(OS_SERVER) included); any other key fails the task with Calvex's message.
      - Values are text. A YAML number is taken as its digits. A YAML boolean is refused, since
        the keys use C("1")/C("0") or C("T")/C("F"); quote the value you mean.
    type: dict
    required: true
  executable:
    description:
      - The program to run, when it is not C(calvex) in I(path).
    type: path
notes:
  - Calvex runs as a single instance per machine, and a run while another copy is open fails
    with the message "Program Already Running !".
  - Nothing needs a display.
'''

EXAMPLES = r'''
- name: Point the register at the shop's server
  zorvan.pos.calvex:
    path: /opt/ZorvanPOS
    settings:
      DATABASE:
        DATABASE_SERVER: REMOTE
        SERVER_NAME: SHOPSRV
        OS_SERVER: "1"
        POS_PATH_R: ":/data/pos"
        POSAPP_FILE_R: ":/data/pos/POSAPP.FDB"
        POSHIS_FILE_R: ":/data/pos/POSHIS.FDB"
        POSSTK_FILE_R: ":/data/pos/POSSTK.FDB"
        POSSYS_FILE_R: ":/data/pos/POSSYS.FDB"
        POSTMP_FILE: /opt/ZorvanPOS/Tmp.gdb
'''

RETURN = r'''
changed:
  description: Whether the files were (or, in check mode, would be) changed.
  type: bool
  returned: always
changes:
  description:
    - Each key of Register.ini and each alias parameter of DbAliases.cfg that changed.
    - A key has the fields C(file) (Register.ini), C(section), C(key), C(before) and C(after);
      an alias parameter has C(file) (DbAliases.cfg), C(alias), C(parameter), C(before) and
      C(after). C(before) is null for a new one.
  type: list
  elements: dict
  returned: always
message:
  description: What Calvex said, such as "Calvex Update Completed.", or the message of the check that failed.
  type: str
  returned: always
rc:
  description: "Calvex's exit status: 0 done, 1 refused by a check, 2 a write failed, 3 another copy running, 64 a usage error."
  type: int
  returned: always
'''

import json
import os

from ansible.module_utils.basic import AnsibleModule


def answer_text(module, settings):
    lines = []
    for section, keys in settings.items():
        if not isinstance(keys, dict):
            module.fail_json(msg="settings.%s must be a mapping of keys to values" % section)
        lines.append(u"[%s]" % section)
        for key, value in keys.items():
            if isinstance(value, bool):
                module.fail_json(msg="settings.%s.%s is a YAML boolean: write the text the key "
                                     "holds, such as \"1\"/\"0\" or \"T\"/\"F\", in quotes"
                                     % (section, key))
            if value is None:
                value = u""
            elif isinstance(value, (int, float)):
                value = u"%s" % value
            elif not isinstance(value, str):
                module.fail_json(msg="settings.%s.%s must be text" % (section, key))
            if u"\n" in value or u"\r" in value:
                module.fail_json(msg="settings.%s.%s holds a line break" % (section, key))
            lines.append(u"%s=%s" % (key, value))
    # A byte-order mark: the answers are UTF-8, whatever code page the settings file uses.
    return (u"\ufeff" + u"\r\n".join(lines) + u"\r\n").encode("utf-8")


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type="path", required=True),
            settings=dict(type="dict", required=True),
            executable=dict(type="path"),
        ),
        supports_check_mode=True,
    )
    path = module.params["path"]
    program = module.params["executable"] or os.path.join(path, "calvex")
    if not os.path.isfile(program):
        module.fail_json(msg="%s does not exist" % program, changed=False, changes=[], rc=None)
    command = [program, "--apply", "-", "--json"]
    if module.check_mode:
        command.append("--check")
    if module._diff:
        command.append("--diff")
    rc, out, err = module.run_command(command, data=answer_text(module, module.params["settings"]),
                                      binary_data=True, cwd=path, encoding="utf-8")
    try:
        result = json.loads(out) if out.strip() else {}
    except ValueError:
        result = {}
    changes = result.get("changes", [])
    message = result.get("message") or err.strip() or out.strip()
    if rc != 0:
        module.fail_json(msg=message, rc=rc, changed=False, changes=changes, stderr=err)
    returned = dict(changed=bool(result.get("changed")), changes=changes, message=message, rc=rc)
    if module._diff and result.get("diff"):
        returned["diff"] = dict(prepared=result["diff"])
    module.exit_json(**returned)


if __name__ == "__main__":
    main()
