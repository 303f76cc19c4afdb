#pragma once

#include "FileChanges.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// Lists what OK (or an undo) would change in the shared files, each key and alias parameter
// with its value before and after, or the message OK would refuse with. Every cell is plain
// text. "Copy" puts the list on the clipboard as text.
class ChangesDialog : public QDialog
{
public:
    enum class Purpose {
        Preview,     // "Changes…": Close only
        ConfirmUndo, // "Undo last OK": Undo or Cancel
    };
    ChangesDialog(const QList<FileChange>& changes, const QString& refusal, Purpose purpose,
                  QWidget* parent = nullptr);

    // The list as text, as "Copy" puts it on the clipboard.
    QString text() const;

    QLabel* summary;
    QTableWidget* table;
    QPushButton* copy;
    QPushButton* undo = nullptr; // ConfirmUndo only
    QPushButton* close;

private:
    QString m_text;
};
