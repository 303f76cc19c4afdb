#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Whose rights the program runs with. A technician may start it with root's rights in the
// installation folder, which usually belongs to the suite's own account: everything that
// account can create, replace or link there would then be done with root's rights. So, as
// logrotate's `su` and sudoedit do, the program works as the folder's owner in such a folder,
// and refuses where no single account owns the risk.
struct IdentityDecision
{
    enum Kind {
        Keep,   // not root, or a folder that only root can change
        Switch, // root in a folder another account owns: run as that account
        Refuse, // root in a root-owned folder that other accounts may write
    };
    Kind kind = Keep;
    uid_t uid = 0;
    gid_t gid = 0;
    QByteArray account; // the account's name; empty when its user id has no entry
    QByteArray home;
    QString message; // Refuse: what the box says
};

// Decides for the installation folder `folder`, for a program whose effective user is `euid`.
IdentityDecision decideIdentity(const QByteArray& folder, uid_t euid);

// The folder of the running executable, without a trailing '/'.
QByteArray executableFolder();

// Becomes the decided account for good: supplementary groups, group and user (real, effective
// and saved), its home and name in the environment, and none of root's session folders. The X
// display stays reachable: the authority file named by XAUTHORITY (or ~/.Xauthority) is read
// first, and the entries for this display are handed over in a private copy, to be removed by
// dropDisplayAuthority() once the connection to the display is made. Must run before any
// thread or Qt object exists. Returns false with a reason when the switch could not be made
// completely; the process must then end.
bool switchIdentity(const IdentityDecision& decision, QString* error);

// Removes the private copy of the display authority, if switchIdentity made one.
void dropDisplayAuthority();
