/*
 * Runs a DatabaseTestRun over a list of alias and connection-string targets, showing one table row
 * per target. Rows are updated through the run's aliasStarted, aliasFinished and finished signals.
 * The run starts once, on the first show, through a zero-delay timer. While it runs, the single
 * button cancels it; afterwards the button closes the dialog. The run calls back into askPassword
 * when a server wants a password, done makes the run forget passwords, and Copy puts a text report
 * on the clipboard.
 */
#include "DatabaseTestDialog.h"

#include "Widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are the table's column indexes 0 to 2, in the order of the header labels.
enum Column { AliasColumn, ConnectionColumn, ResultColumn };

// Route None, or any value not listed, gives an empty string, which describe takes to mean "no
// route line".
QString routeName(ProbeRoute route)
{
    switch (route) {
    case ProbeRoute::Network:
        return QStringLiteral("over the network");
    case ProbeRoute::LocalServer:
        return QStringLiteral("through the local server");
    case ProbeRoute::Embedded:
        return QStringLiteral("by the embedded engine");
    case ProbeRoute::None:
        break;
    }
    return QString();
}

} // namespace

DatabaseTestDialog::DatabaseTestDialog(QList<AliasConnection> targets,
                                       DatabaseTestRun::ProbeFactory factory, QWidget* parent,
                                       int timeoutSeconds)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DatabaseTestDialog"));
    setWindowTitle(QStringLiteral("Test GDB"));
    setModal(true);
    // The run has the dialog as its parent, so it is deleted with the dialog. Its password
    // callback calls back into this dialog.
    m_run = new DatabaseTestRun(
        std::move(targets), std::move(factory),
        [this](const QString& server) { return askPassword(server); }, timeoutSeconds, this);

    m_status = new QLabel(
        QStringLiteral("Opening each database as %1 ...").arg(DatabaseTestRun::user()), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    // The maximum is the number of targets. "%v of %m" then reads, for example, "2 of 5".
    m_progress->setRange(0, int(m_run->targets().size()));
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%v of %m"));

    m_results = new QTableWidget(int(m_run->targets().size()), 3, this);
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setAccessibleName(QStringLiteral("Test results"));
    m_results->setHorizontalHeaderLabels(
        {QStringLiteral("Alias"), QStringLiteral("Connection string"), QStringLiteral("Result")});
    m_results->verticalHeader()->hide();
    m_results->setWordWrap(true);
    m_results->setTextElideMode(Qt::ElideNone);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setShowGrid(false);
    m_results->horizontalHeader()->setStretchLastSection(true);
    m_results->setColumnWidth(AliasColumn, 70);
    m_results->setColumnWidth(ConnectionColumn, 330);
    for (int row = 0; row < m_run->targets().size(); ++row) {
        const AliasConnection& target = m_run->targets().at(row);
        auto cell = [&](Column column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_results->setItem(row, column, item);
            return item;
        };
        cell(AliasColumn, target.alias);
        cell(ConnectionColumn, target.connection)->setToolTip(plainToolTip(target.connection));
        cell(ResultColumn, QStringLiteral("waiting"));
    }
    m_results->resizeRowsToContents();

    m_button = new QPushButton(QStringLiteral("Cancel"), this);
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setAutoDefault(false);
    // Clicking goes through reject, which cancels a running test instead of closing the dialog.
    connect(m_button, &QPushButton::clicked, this, &DatabaseTestDialog::reject);

    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_copy->setAutoDefault(false);
    m_copy->setToolTip(QStringLiteral("Copies the results as text"));
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(reportText()); });
    setTabOrder(m_results, m_copy);
    setTabOrder(m_copy, m_button);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_status);
    top->addWidget(m_progress);
    top->addWidget(m_results, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_copy);
    bottom->addWidget(m_button);
    top->addLayout(bottom);
    resize(900, 420);

    connect(m_run, &DatabaseTestRun::aliasStarted, this, &DatabaseTestDialog::onStarted);
    connect(m_run, &DatabaseTestRun::aliasFinished, this, &DatabaseTestDialog::onFinished);
    connect(m_run, &DatabaseTestRun::finished, this, &DatabaseTestDialog::onRunFinished);
}

// A failure returns only the error text. For example, ok with ODS "12.0", page size 8192, no
// server version and a network route gives "OK: ODS 12.0, page size 8192" followed by "(opened
// over the network)" on a second line.
QString DatabaseTestDialog::describe(const ProbeResult& result)
{
    if (!result.ok)
        return result.error;
    QStringList found;
    if (!result.odsVersion.isEmpty())
        found.append(QStringLiteral("ODS %1").arg(result.odsVersion));
    if (result.pageSize > 0)
        found.append(QStringLiteral("page size %1").arg(result.pageSize));
    if (!result.serverVersion.isEmpty())
        found.append(QStringLiteral("server %1").arg(result.serverVersion));
    QString text = QStringLiteral("OK");
    if (!found.isEmpty())
        text += QStringLiteral(": ") + found.join(QStringLiteral(", "));
    const QString route = routeName(result.route);
    if (!route.isEmpty())
        text += QStringLiteral("\n(opened ") + route + QLatin1Char(')');
    return text;
}

// Starts with the status line, then gives each row as alias and connection, with the result
// indented four spaces on the next line. Each line break inside a result also gets the four-space
// indent.
QString DatabaseTestDialog::reportText() const
{
    QString text = m_status->text() + QLatin1Char('\n');
    for (int row = 0; row < m_results->rowCount(); ++row) {
        text += QStringLiteral("\n%1  %2\n    %3\n")
                    .arg(m_results->item(row, AliasColumn)->text(),
                         m_results->item(row, ConnectionColumn)->text(),
                         resultText(row).replace(QLatin1Char('\n'), QStringLiteral("\n    ")));
    }
    return text;
}

QString DatabaseTestDialog::resultText(int row) const
{
    const QTableWidgetItem* item = m_results->item(row, ResultColumn);
    // If the row has no result item, an empty string is returned.
    return item ? item->text() : QString();
}

void DatabaseTestDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show, for example after a hide, must not start the run a second time.
    if (m_started)
        return;
    m_started = true;
    // Started from the event loop, so the window is drawn before the first attach.
    QTimer::singleShot(0, m_run, &DatabaseTestRun::start);
}

void DatabaseTestDialog::reject()
{
    // Escape and the title-bar close button also arrive here. The first one only cancels a running
    // test, and the dialog stays open until onRunFinished.
    if (m_run->isRunning()) {
        m_run->cancel();
        return;
    }
    QDialog::reject();
}

void DatabaseTestDialog::done(int result)
{
    // Every way of closing passes through done, so passwords the run kept are dropped however the
    // dialog ends.
    m_run->forgetPasswords();
    QDialog::done(result);
}

std::optional<SecretText> DatabaseTestDialog::askPassword(const QString& server)
{
    QInputDialog question(this);
    question.setObjectName(QStringLiteral("passwordQuestion"));
    question.setWindowTitle(QStringLiteral("Test GDB"));
    // The server's name comes from the settings file: shown as written, never as markup.
    question.setLabelText(QStringLiteral("The Firebird server on %1 asks for the password of %2.\n"
                                         "It goes to that server only, is used for this test only "
                                         "and is never stored.")
                              .arg(server, DatabaseTestRun::user()));
    // The label is switched to plain text so that markup in the server's name is shown as written.
    if (auto* label = question.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    question.setTextEchoMode(QLineEdit::Password);
    question.setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    const bool answered = question.exec() == QDialog::Accepted;
    // The text shares its characters with the question's own copies: overwriting them here
    // overwrites those too.
    QString typed = question.textValue();
    if (!answered) {
        // A cancelled answer is wiped before it is discarded; an accepted one is handed to
        // SecretText.
        wipe(typed);
        return std::nullopt;
    }
    return SecretText::takeFrom(typed);
}

void DatabaseTestDialog::onStarted(int index)
{
    if (QTableWidgetItem* item = m_results->item(index, ResultColumn))
        item->setText(QStringLiteral("testing ..."));
    // The row height is refitted because the result text has changed.
    m_results->resizeRowToContents(index);
}

void DatabaseTestDialog::onFinished(int index, const ProbeResult& result)
{
    if (QTableWidgetItem* item = m_results->item(index, ResultColumn)) {
        item->setText(describe(result));
        item->setIcon(style()->standardIcon(result.ok ? QStyle::SP_DialogApplyButton
                                                      : QStyle::SP_MessageBoxCritical));
    }
    m_results->resizeRowToContents(index);
    // The bar advances once per finished alias, so a cancelled run stops short of the maximum.
    m_progress->setValue(m_progress->value() + 1);
}

void DatabaseTestDialog::onRunFinished(bool cancelled)
{
    m_finished = true;
    // Rows still waiting or testing are marked "cancelled", and rows that finished keep their
    // results.
    if (cancelled) {
        for (int row = 0; row < m_results->rowCount(); ++row) {
            QTableWidgetItem* item = m_results->item(row, ResultColumn);
            if (item->text() == QLatin1String("waiting") ||
                item->text() == QLatin1String("testing ..."))
                item->setText(QStringLiteral("cancelled"));
        }
        m_results->resizeRowsToContents();
        m_status->setText(QStringLiteral("Test cancelled."));
    } else {
        m_status->setText(QStringLiteral("Test completed. No setting was changed."));
    }
    // From now on the run is not running, so the button's reject closes the dialog.
    m_button->setText(QStringLiteral("Close"));
    m_button->setFocus();
}
