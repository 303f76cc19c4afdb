#include "CalvexApplication.h"
#include "ConfigureTools.h"
#include "frm_StartLoad.h"
#include "Headless.h"
#include "InstanceGuard.h"
#include "Pictures.h"
#include "QtServices.h"
#include "RunIdentity.h"

#include <QIcon>
#include <QLibraryInfo>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Qt adds the executable's folder to its plugin paths when the application object is made, and
// loads the platform and theme plugins right then. It replays a list set beforehand as removals
// from what it found before: so the folder is offered as a path first and then removed, which
// leaves only Qt's own plugin folder, from the very first plugin on.
void limitPluginPaths()
{
    const QByteArray environment = qgetenv("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH", executableFolder());
    QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
    if (environment.isNull())
        qunsetenv("QT_PLUGIN_PATH");
    else
        qputenv("QT_PLUGIN_PATH", environment);
}

} // namespace

int main(int argc, char** argv)
{
    // A file size limit must fail a write, which is then reported, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const int answered = answerWithoutStarting(arguments); answered >= 0)
        return answered;
    // The unattended set-up touches no display: its window is never shown.
    const bool headless = isHeadless(argc, argv);
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QPA_PLATFORMTHEME", "");
        qunsetenv("QT_ACCESSIBILITY");
        quietenHeadlessMessages();
    }

    // Whose rights the whole run has is settled before anything reads a file or a setting.
    const IdentityDecision identity = decideIdentity(executableFolder(), ::geteuid());
    QString refusal = identity.kind == IdentityDecision::Refuse ? identity.message : QString();
    if (identity.kind == IdentityDecision::Switch && !switchIdentity(identity, &refusal))
        refusal = QStringLiteral("Calvex cannot run as the owner of its folder: ") + refusal;

    // A second copy ends before Qt starts; its box needs the application object, made below.
    const InstanceGuard guard(QStringLiteral("POS_REGISTRATION"));

    // Plugins only from Qt's own folder: never from the installation folder, which another
    // account may write (the built-in qt.conf keeps a qt.conf there from being read).
    limitPluginPaths();
    CalvexApplication app(argc, argv);
    dropDisplayAuthority(); // the display is connected; the copy of its key is no longer needed
    QtMessageBoxes boxes;

    if (!refusal.isEmpty()) {
        std::fprintf(
            stderr, "%s\n",
            qPrintable(QString(refusal).replace(QLatin1String("\r\n"), QLatin1String("\n"))));
        if (headless)
            return Refused;
        boxes.error(nullptr, refusal);
        return 1;
    }
    if (headless)
        return runHeadless(arguments, guard.acquired());
    if (!guard.acquired()) {
        boxes.error(nullptr, QStringLiteral("Program Already Running !"));
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Calvex"));
    QApplication::setWindowIcon(QIcon(pngPixmap(QStringLiteral(":/calvex.png"))));
    app.setErrorBoxes(&boxes);
    QtFolderPicker folders;
    QtFilePicker files;
    QtPause pause;
    SystemClock clock;
    const Services services{&boxes, &folders, &files, &pause, &clock};

    auto* window = new TfrmConfigTools(QCoreApplication::applicationFilePath(), services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();

    flashStartLoad(window);

    return app.exec();
}
