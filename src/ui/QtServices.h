/*
 * Declares the concrete services a window receives through Services. They are modal boxes with
 * plain-text messages, folder and file dialogs that return paths with native separators, a sleep
 * that blocks the calling thread, and today's system date.
 */
#pragma once

#include "Services.h"

// The real services: QMessageBox, QFileDialog, QThread::msleep and the system date.

class QtMessageBoxes : public MessageBoxes
{
public:
    void error(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
    void applicationError(QWidget* parent, const QString& text) override;
};

class QtFolderPicker : public FolderPicker
{
public:
    std::optional<QString> pickFolder(QWidget* parent, const QString& startFolder) override;
};

class QtFilePicker : public FilePicker
{
public:
    std::optional<QString> pickFile(QWidget* parent, const QString& startFile,
                                    const QList<FileFilter>& filters,
                                    const QString& defaultSuffix) override;
};

class QtPause : public Pause
{
public:
    // Blocks the thread without handling events, so input queued meanwhile waits.
    void pause(int milliseconds) override;
};

class SystemClock : public Clock
{
public:
    QDate today() const override;
};
