#pragma once

#include "ConfigureTools.h"
#include "FakeServices.h"
#include "TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window on a temporary installation folder, with fake services. A test class derives
// from it after QObject and calls initFixture() and cleanupFixture() from its init() and
// cleanup().
class WindowFixture
{
protected:
    // A fresh installation folder and fresh doubles; no window yet.
    void initFixture()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_fake = std::make_unique<FakeServices>();
    }

    // Drops the window, the doubles and the folder; no top-level window may be left over.
    void cleanupFixture()
    {
        m_window.reset();
        m_fake.reset();
        m_dir.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Writes Register.ini and DbAliases.cfg (each unless null) into the installation folder and
    // opens the window; a null Register.ini leaves whatever the folder holds.
    bool open(const QByteArray& ini, const QByteArray& aliases = QByteArray())
    {
        if (!ini.isNull() && !writeAll(iniPath(), ini))
            return false;
        if (!aliases.isNull() && !writeAll(cfgPath(), aliases))
            return false;
        m_window = std::make_unique<TfrmConfigTools>(m_dir->filePath(QStringLiteral("calvex")),
                                                     m_fake->services());
        return true;
    }

    // Shows the window and waits until it has the focus, as a user's window would.
    bool showWindow()
    {
        m_window->show();
        return QTest::qWaitForWindowActive(m_window.get());
    }

    // The database files and report sub-folders of a set-up shop, which Apply checks, and
    // `more` entries beside them (see createEntries).
    bool layOutShop(const QStringList& more = {})
    {
        return createEntries(folder(),
                             QStringList{"Db/POSAPP.FDB", "Db/POSHIS.FDB", "Db/POSSTK.FDB",
                                         "Db/POSSYS.FDB", "Report/Analysis/", "Report/Form/",
                                         "Report/Journal/", "Report/Listing/", "Report/Misc/"} +
                                 more);
    }

    QString folder() const { return m_dir->path(); }
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Register.ini")); }
    QString cfgPath() const { return m_dir->filePath(QStringLiteral("DbAliases.cfg")); }
    QByteArray iniBytes() const { return readAll(iniPath()); }

    // `text` with the installation folder in place of every "@DIR@".
    QString expand(QString text) const { return text.replace(QLatin1String("@DIR@"), folder()); }
    // A file of the test data (see testDataPath) with the installation folder in place of every
    // "@DIR@".
    QByteArray seeded(const QString& relativePath) const
    {
        return readAll(testDataPath(relativePath)).replace("@DIR@", QFile::encodeName(folder()));
    }

    template <typename T> T* control(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<TfrmConfigTools> m_window;
};
