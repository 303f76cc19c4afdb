#pragma once

#include <QStringList>

// The unattended set-up: `calvex --apply FILE`, `--show`, `--undo` and their options. It loads
// the installation as the window does and runs OK's Apply, with the same code, on a window that
// is never shown and a platform that needs no display.

// Exit statuses, as the README's "Unattended set-up" gives them.
enum HeadlessStatus {
    Done = 0,
    Refused = 1,     // a check of OK failed (or, for --test, an alias did not open)
    WriteFailed = 2, // what was written before the error stays written, as in the window
    Running = 3,     // another copy holds the instance guard
    UsageError = 64,
};

// Whether the command line asks for the headless mode (any argument at all).
bool isHeadless(int argc, char** argv);

// Keeps what the display platform says of a window that is never shown off standard error.
void quietenHeadlessMessages();

// --help and --version: answered before anything else starts; -1 when it is neither.
int answerWithoutStarting(const QStringList& arguments);

// Runs the headless mode in an application object that exists already. `guardHeld` tells
// whether this copy holds the instance guard.
int runHeadless(const QStringList& arguments, bool guardHeld);
