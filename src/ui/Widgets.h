#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

class QButtonGroup;
class QRadioButton;

// Small widgets in the shape the windows are laid out with.

// A label that acts on a click (the navigation entries). The Tab key reaches it, a frame
// shows the focus, and Space or Enter act like the click; a mouse click leaves the focus
// where it was. Its caption is drawn on one line, narrowed when the label is too narrow.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A single-line field that tells when the keyboard focus leaves it for another control of
// its window (not when the window itself loses the focus or a context menu opens).
class ExitEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A clickable folder picture with a hand cursor. The Tab key reaches it (a mouse click does
// not take the focus), a frame shows the focus, and Space or Enter press it.
class PictureButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A single-line field with a browse picture inside its right end. The picture runs the field's
// action "browse" and is a PictureButton, named after the field with "Browse" appended, so Tab
// reaches it right after the field.
class BrowseEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BrowseEdit(QWidget* parent = nullptr);

Q_SIGNALS:
    void browseClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PictureButton* m_picture;
};

// A framed group of radio buttons with an item index: -1 until an item is selected.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, Qt::Orientation orientation,
               QWidget* parent = nullptr);

    int itemIndex() const;
    // -1 (or any index without an item) leaves no item chosen.
    void setItemIndex(int index);
    QRadioButton* item(int index) const;

Q_SIGNALS:
    // The selection changed, by the user or by code.
    void changed();

private:
    QButtonGroup* m_group;
};

// A single-line field that puts what the user types, pastes, drops or composes in upper case
// where it goes in; text already there (loaded, set by the program) keeps its case, and undo
// gives back what was there.
class UpperCaseEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void insertTyped(const QString& text);
};

// Gives a control its layout name, by which tests and tools find it.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A tooltip that shows `text` as written. Qt draws a tooltip that looks like markup as rich
// text, and a value from a file may well look like it: the text is escaped and kept on one line
// with its blanks, as a plain tooltip shows it. No text gives no tooltip.
QString plainToolTip(const QString& text);

// Gives `widget` that tooltip, and the text itself as the description a screen reader reads
// (which would otherwise be the tooltip's markup).
void setPlainToolTip(QWidget* widget, const QString& text);

// A grey bold row caption, readable on the white and the button-face page.
QLabel* makeRowCaption(const QString& text, QWidget* parent);

// The colours of the white areas (header, navigation, pages): every role is set, so texts
// keep their dark colours on the forced white whatever palette the desktop has.
QPalette whiteAreaPalette();

// The standard button-face colour as a panel's background, whatever its parent shows, with
// the white areas' text colours.
QPalette buttonFacePalette();

// A borderless row field: white for a value on this machine, silver for one on the server.
// Its text, selection, disabled and example-text colours go with that background.
void styleRowField(QLineEdit* field, bool remote);

// Enter and Return press a push button under `root` that has the keyboard focus, as Space
// does; there is no default button that Enter presses from elsewhere.
void pressFocusedButtonsOnEnter(QWidget* root);

// Moves a window to the centre of its screen's available area, but never so far that its
// top-left corner leaves that area (a window larger than a scaled screen keeps its caption
// bar on the screen).
void placeCentred(QWidget* window);
