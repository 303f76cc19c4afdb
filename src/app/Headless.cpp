/*
 * Handles the command line of the unattended set-up: it answers --help and --version before
 * anything starts, turns the other arguments into one mode with its options, and hands that mode
 * to the command that carries it out. runHeadless expects the application object to exist and the
 * instance guard to have been tried, and it checks the arguments before the guard.
 * quietenHeadlessMessages installs a process-wide message handler, so it affects every later Qt
 * message.
 */
#include "Headless.h"

#include "AppGlobals.h"
#include "HeadlessCommands.h"
#include "Literals.h"

#include <QCoreApplication>

using namespace headless;

namespace {

const QString Usage = QStringLiteral(
    "Usage: calvex                     the set-up window\n"
    "       calvex --apply FILE [--check] [--diff] [--json]\n"
    "       calvex --undo [--check] [--diff] [--json]\n"
    "       calvex --show [--json]\n"
    "       calvex --test [--json]\n"
    "       calvex --help | --version\n"
    "FILE (or - for standard input) holds the sections and keys to set, in Register.ini's own\n"
    "form. --apply does what OK does in the window with those values; --undo puts back the files\n"
    "as they were before the last OK; --check writes nothing and tells what would change; --diff\n"
    "shows the changes of both files as a unified diff; --json prints one JSON object. --test\n"
    "opens each alias as \"Test GDB\" does, with ISC_PASSWORD for a server that asks.\n"
    "Exit status: 0 done, 1 refused by a check of OK, 2 an error while writing, 3 another copy\n"
    "is running, 64 a usage error. See calvex(1).\n");

// Reads the arguments left to right. Each mode flag may appear only once, and --apply always takes
// the next argument as FILE, even one that starts with "--". For example, "--apply - --diff" gives
// mode "apply", file "-" and diff true. --help and --version are unknown here: they are answered
// only when they stand alone.
std::optional<Options> parse(const QStringList& arguments, QString* error)
{
    Options o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--apply") || a == QLatin1String("--undo") ||
            a == QLatin1String("--show") || a == QLatin1String("--test")) {
            if (!o.mode.isEmpty()) {
                *error =
                    QStringLiteral("only one of --apply, --undo, --show and --test may be given");
                return std::nullopt;
            }
            // The mode is the flag without its leading "--", so "--undo" gives "undo".
            o.mode = a.mid(2);
            if (o.mode == QLatin1String("apply")) {
                if (i + 1 >= arguments.size()) {
                    *error = QStringLiteral("--apply needs a FILE (or - for standard input)");
                    return std::nullopt;
                }
                o.file = arguments[++i];
            }
        } else if (a == QLatin1String("--check")) {
            o.check = true;
        } else if (a == QLatin1String("--diff")) {
            o.diff = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else {
            *error = QStringLiteral("unknown argument \"%1\"").arg(a);
            return std::nullopt;
        }
    }
    if (o.mode.isEmpty()) {
        *error = QStringLiteral("say what to do: --apply FILE, --undo, --show or --test");
        return std::nullopt;
    }
    // --json goes with every mode, while --check and --diff go only with apply and undo.
    if ((o.mode == QLatin1String("show") || o.mode == QLatin1String("test")) &&
        (o.check || o.diff)) {
        *error = QStringLiteral("--%1 takes only --json").arg(o.mode);
        return std::nullopt;
    }
    return o;
}

} // namespace

bool isHeadless(int argc, char** argv)
{
    Q_UNUSED(argv);
    // Any argument at all, even a bad one, chooses the headless mode, so the usage error is
    // printed on the terminal and no window is opened.
    return argc > 1;
}

void quietenHeadlessMessages()
{
    // The window is never shown: what the display platform says of it is no news to anyone.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // These two prefixes are the platform's notes about the hidden window. They are dropped
        // whatever their type.
        if (text.startsWith(QLatin1String("QStandardPaths:")) ||
            text.startsWith(QLatin1String("This plugin does not support")))
            return;
        // Debug and info messages are dropped, while warnings and worse go to standard error.
        if (type != QtDebugMsg && type != QtInfoMsg)
            printError(text);
    });
}

int answerWithoutStarting(const QStringList& arguments)
{
    if (arguments.size() == 1 && arguments[0] == QLatin1String("--help")) {
        printOut(Usage);
        return Done;
    }
    if (arguments.size() == 1 && arguments[0] == QLatin1String("--version")) {
        printOut(QStringLiteral("calvex %1\n").arg(QLatin1String(AppVersionText)));
        return Done;
    }
    // -1 cannot be any HeadlessStatus, so the caller knows to go on starting up.
    return -1;
}

int runHeadless(const QStringList& arguments, bool guardHeld)
{
    QString error;
    const auto options = parse(arguments, &error);
    // A usage error is reported before the guard is checked, so a bad command line exits with 64
    // even while another copy runs.
    if (!options) {
        printError(QStringLiteral("calvex: ") + error);
        printError(Usage.trimmed());
        return UsageError;
    }
    if (!guardHeld) {
        printError(QStringLiteral("Program Already Running !"));
        return Running;
    }
    const QString executable = QCoreApplication::applicationFilePath();
    const QString folder = folderOfExecutable(executable);
    if (options->mode == QLatin1String("apply"))
        return apply(*options, executable, folder);
    if (options->mode == QLatin1String("show"))
        return show(*options, executable, folder);
    if (options->mode == QLatin1String("test"))
        return test(*options, executable, folder);
    // parse accepts only the four modes, so whatever is not apply, show or test here is undo.
    return undo(*options, folder);
}
