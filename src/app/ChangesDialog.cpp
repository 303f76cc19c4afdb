/*
 * Builds a dialog that shows a list of file changes in a read-only five-column table, with a
 * summary label above it. The same list is also kept as plain text in m_text, which text() returns
 * and Copy puts on the clipboard. The summary is chosen in this order: a refusal message first,
 * then an empty list, then the purpose. In ConfirmUndo mode, Undo accepts the dialog and is
 * disabled when there is a refusal; Close or Cancel always rejects it.
 */
#include "ChangesDialog.h"

#include "Widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ChangesDialog::ChangesDialog(const QList<FileChange>& changes, const QString& refusal,
                             Purpose purpose, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangesDialog"));
    const bool undoing = purpose == Purpose::ConfirmUndo;
    setWindowTitle(undoing ? QStringLiteral("Undo last OK") : QStringLiteral("Changes"));
    resize(760, 360);

    summary = named(new QLabel(this), "summary");
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    // A refusal takes precedence over the list, and its CRLF pairs become single LF breaks in both
    // the label and the copied text.
    if (!refusal.isEmpty())
        m_text = QStringLiteral("OK would refuse:\n") +
                 QString(refusal).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    else if (changes.isEmpty())
        m_text = QStringLiteral("Nothing would change.");
    else
        m_text = undoing ? QStringLiteral("The undo would make these changes:")
                         : QStringLiteral("OK would make these changes:");
    // The label shows only the summary; m_text keeps growing below with one describeChange line
    // per row, and those lines appear only in the copied text.
    summary->setText(m_text);

    table = named(new QTableWidget(int(changes.size()), 5, this), "changes");
    table->setAccessibleName(QStringLiteral("Changes"));
    table->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Section or alias"),
                                      QStringLiteral("Key or parameter"), QStringLiteral("Before"),
                                      QStringLiteral("After")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // With no rows, the table is hidden and only the summary remains.
    table->setVisible(!changes.isEmpty());
    for (int row = 0; row < changes.size(); ++row) {
        const FileChange& c = changes[row];
        // A change with no before value is shown as "(new)", and one with no after value as
        // "(removed)".
        const QStringList cells{c.fileName(), c.section, c.key,
                                c.before ? *c.before : QStringLiteral("(new)"),
                                c.after ? *c.after : QStringLiteral("(removed)")};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        m_text += QLatin1Char('\n') + describeChange(c);
    }
    table->resizeColumnsToContents();

    copy = named(new QPushButton(QStringLiteral("Copy"), this), "copy");
    copy->setToolTip(QStringLiteral("Copies the list as text"));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(text()); });
    if (undoing) {
        undo = named(new QPushButton(QStringLiteral("Undo"), this), "undo");
        undo->setEnabled(refusal.isEmpty());
        connect(undo, &QPushButton::clicked, this, &QDialog::accept);
    }
    close =
        named(new QPushButton(undoing ? QStringLiteral("Cancel") : QStringLiteral("Close"), this),
              "close");
    // Close is the default button only in a preview; when confirming an undo, Cancel is not the
    // default.
    close->setDefault(!undoing);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch();
    if (undo)
        buttons->addWidget(undo);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    // The tab order runs table, Copy, Undo (when present), then Close.
    setTabOrder(table, copy);
    setTabOrder(copy, undo ? undo : close);
    if (undo)
        setTabOrder(undo, close);
    (changes.isEmpty() ? static_cast<QWidget*>(close) : table)->setFocus();
}

QString ChangesDialog::text() const
{
    // The trailing newline makes the copied text end with a line break.
    return m_text + QLatin1Char('\n');
}
