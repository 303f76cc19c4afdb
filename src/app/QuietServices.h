#pragma once

#include "QtServices.h"
#include "Services.h"

#include <QStringList>

// Services for a window nobody sees (the unattended set-up, a trial run of OK): boxes are
// recorded instead of shown, pickers answer "cancelled", pauses take no time.
class RecordingBoxes : public MessageBoxes
{
public:
    void error(QWidget*, const QString& text) override { shown.append(text); }
    void information(QWidget*, const QString& text) override { shown.append(text); }
    void applicationError(QWidget*, const QString& text) override { shown.append(text); }
    QString last() const { return shown.value(shown.size() - 1); }
    QStringList shown;
};

class NoFolders : public FolderPicker
{
public:
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return std::nullopt; }
};

class NoFiles : public FilePicker
{
public:
    std::optional<QString> pickFile(QWidget*, const QString&, const QList<FileFilter>&,
                                    const QString&) override
    {
        return std::nullopt;
    }
};

class NoPause : public Pause
{
public:
    void pause(int) override {}
};

struct QuietServices
{
    RecordingBoxes boxes;
    NoFolders folders;
    NoFiles files;
    NoPause pause;
    SystemClock clock;
    Services services() { return {&boxes, &folders, &files, &pause, &clock}; }
};
