#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// Closes every modal window still open, the innermost first; a dialog is closed whatever its
// own close would do (a running Test GDB only cancels on a plain close). For a scope guard in
// code that runs while a modal is open, so that a failed check there does not leave the test
// waiting for the window.
inline void closeEveryModal()
{
    for (int left = 16; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

// Runs `drive` on the modal window the next action opens (read what it shows, then close it).
// Should the drive fail before it closes the window, a force-close after a time-out keeps the
// test from hanging.
class ModalDriver : public QObject
{
public:
    explicit ModalDriver(std::function<void(QWidget*)> drive, int limitMs = 5000)
        : m_drive(std::move(drive))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            m_poll.stop();
            m_seen = true;
            m_drive(modal);
        });
        m_poll.start(10);
        m_forceClose.setSingleShot(true);
        connect(&m_forceClose, &QTimer::timeout, this, [this] {
            if (QApplication::activeModalWidget()) {
                m_forced = true;
                closeEveryModal();
            }
        });
        m_forceClose.start(limitMs);
    }

    bool seen() const { return m_seen; }
    bool forced() const { return m_forced; }

private:
    std::function<void(QWidget*)> m_drive;
    QTimer m_poll;
    QTimer m_forceClose;
    bool m_seen = false;
    bool m_forced = false;
};
