/*
 * Small widgets and helpers for the windows. ClickLabel and PictureButton share isActivationKey
 * and paintFocusFrame, so both take Tab, act on Enter or Return and draw a dotted focus frame of
 * their own. BrowseEdit keeps a PictureButton inside its right edge across resizes. UpperCaseEdit
 * routes every way text enters it, by key, input method, paste or drop, through upper-casing. The
 * palette helpers fix every colour so the look ignores the desktop's palette.
 */
#include "Widgets.h"

#include "Pictures.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Plain means no modifier but the keypad one: keypad Enter counts, Shift+Return does not. Only
// ClickLabel asks for Space, since buttons already click on Space themselves.
bool isActivationKey(const QKeyEvent* event, bool withSpace)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain &&
           (key == Qt::Key_Return || key == Qt::Key_Enter || (withSpace && key == Qt::Key_Space));
}

// A frame in the highlight colour around a control that has the keyboard focus; drawn by us,
// since some styles draw none for labels and flat tool buttons.
void paintFocusFrame(QWidget* widget)
{
    if (!widget->hasFocus())
        return;
    QPainter painter(widget);
    QPen pen(widget->palette().color(QPalette::Highlight));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // The rect is shrunk by one on the right and bottom so the line lands on the last pixels: a 24
    // by 22 widget is framed from 0 to 23 across and 0 to 21 down.
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
}

// Presses the watched push button when Enter or Return reach it while it has the focus.
class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true consumes the key, so the button's own key handling never sees it; a disabled
    // or unfocused button lets the key pass on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* button = qobject_cast<QPushButton*>(watched);
            if (button && button->hasFocus() && button->isEnabled() &&
                isActivationKey(static_cast<QKeyEvent*>(event), false)) {
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event, true)) {
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent*)
{
    {
        // A caption wider than the label is narrowed (to a condensed face where the font has
        // one) until it fits on its one line, rather than wrapped or cut.
        const QRect area = contentsRect();
        QFont narrowed = font();
        // Each test uses the stretch set by the pass before. A caption that fits is drawn
        // unchanged; otherwise the stretch drops 99, 98 and so on to the first fit, or stays at 75
        // however wide the text still is.
        for (int stretch = 99;
             stretch >= 75 && QFontMetrics(narrowed).horizontalAdvance(text()) > area.width();
             --stretch)
            narrowed.setStretch(stretch);
        // Scoped so this painter ends before paintFocusFrame opens another on the same widget,
        // since one widget takes one active painter at a time.
        QPainter painter(this);
        painter.setFont(narrowed);
        style()->drawItemText(&painter, area,
                              QStyle::visualAlignment(layoutDirection(), alignment()) |
                                  Qt::TextSingleLine,
                              palette(), isEnabled(), text(), foregroundRole());
    }
    paintFocusFrame(this);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only inside the label, so pressing and dragging off cancels; the release
    // still goes on to QLabel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void ExitEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT exited();
}

PictureButton::PictureButton(QWidget* parent) : QToolButton(parent)
{
    setIcon(picture(Picture::FolderOpen));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(24, 22);
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // Only Enter and Return are taken here; Space goes on to QToolButton, which presses the button
    // itself.
    if (isActivationKey(event, false)) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void PictureButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    paintFocusFrame(this);
}

// The picture is a child made in the initializer, so it exists for the body to read its width and
// is deleted with the field.
BrowseEdit::BrowseEdit(QWidget* parent) : QLineEdit(parent), m_picture(new PictureButton(this))
{
    // A picture of our own rather than the field's built-in action button, which the keyboard
    // cannot reach; made right after the field, it follows the field in the Tab order.
    auto* browse = new QAction(picture(Picture::FolderOpen), QString(), this);
    browse->setObjectName(QStringLiteral("browse"));
    connect(browse, &QAction::triggered, this, &BrowseEdit::browseClicked);
    m_picture->setDefaultAction(browse);
    setTextMargins(0, 0, m_picture->width(), 0);
    connect(this, &QObject::objectNameChanged, m_picture, [this](const QString& name) {
        m_picture->setObjectName(name + QStringLiteral("Browse"));
    });
}

void BrowseEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // Inside the field's frame, so the focus frame does not cover it.
    const int frame =
        hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    // Example: a 200 by 30 field with a 2-pixel frame gets a 24 by 26 picture at (174, 2), flush
    // with the inner right edge.
    m_picture->setFixedSize(m_picture->width(), height() - 2 * frame);
    m_picture->move(width() - frame - m_picture->width(), frame);
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items,
                       Qt::Orientation orientation, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    QBoxLayout* layout = orientation == Qt::Horizontal
                             ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                             : new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        // Each button's id is its position in items, which is what itemIndex returns; with nothing
        // checked, checkedId gives -1.
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // idToggled fires for the button turned off and for the one turned on; only the latter emits,
    // so one choice gives one changed signal.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Q_EMIT changed();
    });
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index with a button checks it, and the exclusive group unchecks the old one; with no
    // button and nothing checked there is nothing to clear.
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = m_group->checkedButton()) {
        // No item: an exclusive group keeps its choice unless told otherwise.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

QRadioButton* RadioGroup::item(int index) const
{
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

void UpperCaseEdit::keyPressEvent(QKeyEvent* event)
{
    // Paste by shortcut goes through insertTyped so the clipboard text is upper-cased; in a
    // read-only field the base class handles the key.
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        insertTyped(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    // Keys whose text upper-casing leaves as it is (digits, capitals, keys with no text) pass
    // unchanged. Otherwise a copy carries the upper text, 'a' turning into 'A' with the same key
    // and modifiers, and the copy's acceptance is handed back.
    const QString upper = event->text().toUpper();
    if (upper == event->text()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                    event->nativeVirtualKey(), event->nativeModifiers(), upper,
                    event->isAutoRepeat(), ushort(event->count()), event->device());
    QLineEdit::keyPressEvent(&typed);
    event->setAccepted(typed.isAccepted());
}

void UpperCaseEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only the committed text is upper-cased; the pre-edit text, its attributes and the
    // replacement range carry over unchanged.
    const QString upper = event->commitString().toUpper();
    if (upper == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent composed(event->preeditString(), event->attributes());
    composed.setCommitString(upper, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&composed);
    event->setAccepted(composed.isAccepted());
}

void UpperCaseEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns the standard menu; popup does not block, so WA_DeleteOnClose frees the menu
    // once it closes.
    QMenu* menu = createStandardContextMenu();
    // The menu's Paste is wired to the field's own paste, which keeps the case.
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) != paste)
            continue;
        action->disconnect(this);
        connect(action, &QAction::triggered, this,
                [this] { insertTyped(QGuiApplication::clipboard()->text()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void UpperCaseEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where the selection clipboard exists (X11).
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        deselect();
        insertTyped(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void UpperCaseEdit::dropEvent(QDropEvent* event)
{
    // The replacement carries only the dropped text, upper-cased; the drop action and acceptance
    // are copied back so the drag source learns whether it was a copy or a move.
    QMimeData upper;
    upper.setText(event->mimeData()->text().toUpper());
    QDropEvent dropped(event->position(), event->possibleActions(), &upper, event->buttons(),
                       event->modifiers(), event->type());
    dropped.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&dropped);
    event->setDropAction(dropped.dropAction());
    event->setAccepted(dropped.isAccepted());
}

void UpperCaseEdit::insertTyped(const QString& text)
{
    // An empty text changes nothing unless text is selected, in which case insert removes the
    // selection.
    if (!text.isEmpty() || hasSelectedText())
        insert(text.toUpper());
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // '<b>x</b>' becomes '&lt;b&gt;x&lt;/b&gt;' and shows as typed; white-space:pre keeps runs of
    // blanks and stops wrapping.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

QLabel* makeRowCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // #666666 reads 5.7:1 on white and 5.2:1 on the button face.
    QPalette palette = whiteAreaPalette();
    palette.setColor(QPalette::WindowText, QColor(0x66, 0x66, 0x66));
    label->setPalette(palette);
    return label;
}

void styleRowField(QLineEdit* field, bool remote)
{
    field->setFrame(false);
    // A thin line marks where a white field lies on the white page.
    const QString background = remote ? QStringLiteral("#c0c0c0") : QStringLiteral("white");
    const QString border = remote ? QStringLiteral("#c0c0c0") : QStringLiteral("#c8c8c8");
    // %1 and %2 take the background and border: silver with a silver border for the server, white
    // with #c8c8c8 for this machine.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; color: black;"
                       " selection-background-color: #000080; selection-color: white; }"
                       "QLineEdit:disabled { color: #555555; }")
            .arg(background, border));
    // The grey example text of an empty field; #4a4a4a still reads 4.6:1 on the silver.
    QPalette palette = whiteAreaPalette();
    palette.setColor(QPalette::PlaceholderText, QColor(0x4a, 0x4a, 0x4a));
    field->setPalette(palette);
}

QPalette whiteAreaPalette()
{
    const QColor white(Qt::white), black(Qt::black), face(0xf0, 0xf0, 0xf0), grey(0x6d, 0x6d, 0x6d);
    QPalette p;
    p.setColor(QPalette::Light, white);
    p.setColor(QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3));
    p.setColor(QPalette::Mid, QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Dark, QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Shadow, QColor(0x69, 0x69, 0x69));
    p.setColor(QPalette::Window, white);
    p.setColor(QPalette::WindowText, black);
    p.setColor(QPalette::Base, white);
    p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    p.setColor(QPalette::Text, black);
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::ButtonText, black);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, QColor(0x00, 0x00, 0xcc));
    p.setColor(QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b));
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    p.setColor(QPalette::ToolTipText, black);
    p.setColor(QPalette::PlaceholderText, QColor(0x5a, 0x5a, 0x5a));
    // Disabled text of every kind turns grey #6d6d6d, and a disabled field's base turns to the
    // button face #f0f0f0.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::HighlightedText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, grey);
    p.setColor(QPalette::Disabled, QPalette::Base, face);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    // Every role of every group counts as set, so nothing is taken from the desktop's palette.
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            p.setBrush(group, role, p.brush(group, role));
        }
    return p;
}

QPalette buttonFacePalette()
{
    QPalette palette = whiteAreaPalette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    return palette;
}

void pressFocusedButtonsOnEnter(QWidget* root)
{
    // One filter serves all the buttons and is deleted with root. Only buttons that exist at the
    // call get it, so call this once the window's buttons are made.
    auto* filter = new EnterPressesButton(root);
    for (QPushButton* button : root->findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

void placeCentred(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    // Example: with 1920 by 1040 available from (0, 0), an 800 by 600 frame goes to (560, 220); a
    // 2000-wide frame gets x 0, not -40.
    window->move(available.left() + qMax(0, (available.width() - frame.width()) / 2),
                 available.top() + qMax(0, (available.height() - frame.height()) / 2));
}
