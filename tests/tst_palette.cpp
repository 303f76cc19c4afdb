// Every text of the window stays readable whatever the desktop's palette and style: the
// window is drawn and the pixels of each text are measured against their background.
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "dlg_ArchiveGDB.h"
#include "FileAliasEngine.h"
#include "SettingsFile.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

#include <cmath>

namespace {

// Each test fills the %MODE% and %PURGE% placeholders with QByteArray::replace before opening.
const QByteArray Filled = "[DATABASE]\r\n"
                          "DATABASE_SERVER=%MODE%\r\n"
                          "DEFAULT=C\r\n"
                          "DEFAULT_SERVER=C\r\n"
                          "POS_PATH=/srv/pos/Db\r\n"
                          "POS_PATH_R=:/data/pos\r\n"
                          "POSAPP_FILE=/srv/pos/Db/POSAPP.FDB\r\n"
                          "POSAPP_FILE_R=:/data/pos/POSAPP.FDB\r\n"
                          "POS_PURGE_PATH=/srv/pos/Purge\r\n"
                          "POS_PURGE_PATH_TF=1\r\n"
                          "POSTMP_FILE=/srv/pos/Tmp.gdb\r\n"
                          "ZORV_PATH=/srv/pos/Db\r\n"
                          "ZORV_PURGE_PATH=%PURGE%\r\n"
                          "STOCK_PHOTO_PATH=/srv/pos/Picture\r\n"
                          "STOCK_PHOTO_LOADSAVE=GDB\r\n"
                          "[REPORT]\r\n"
                          "PATH=/srv/pos/Report\r\n"
                          "LOG_EXT=000\r\n";

// Computes sRGB relative luminance: each channel is linearised (below 0.03928 it is divided by
// 12.92, otherwise a 2.4 power is used), then the channels are weighted. White gives 1.0 and black
// gives 0.
double luminance(QRgb rgb)
{
    auto channel = [](int c) {
        const double s = c / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The ratio is (lighter + 0.05) / (darker + 0.05). White on black gives 1.05 / 0.05 = 21, and two
// equal colours give 1.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb mostFrequent(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// The strongest contrast of any pixel against the area's background: the core of the glyphs.
double textContrast(const QImage& area, QRgb* background = nullptr)
{
    const QRgb bg = mostFrequent(area);
    if (background)
        *background = bg;
    // Starts at 1, the ratio of the background with itself, so an area holding only background
    // reports 1. Taking the maximum ignores antialiased glyph edges, which have lower contrast.
    double best = 1.0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            best = std::max(best, contrast(area.pixel(x, y) | 0xff000000, bg));
    return best;
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(Qt::white);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    // Disabled text in the three text roles is drawn in mid grey.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    return p;
}

// Where a control's text is drawn, in the control's own coordinates.
QRect textArea(QWidget* w)
{
    // For check boxes and radio buttons, the style's contents rectangle leaves out the indicator,
    // so the indicator's pixels are not taken for text.
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(radio);
        opt.text = radio->text();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = group->alignment();
        opt.lineWidth = 1;
        return group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel,
                                              group);
    }
    // Uses only the edit field, which leaves out the drop-down arrow.
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(list);
        opt.editable = list->isEditable();
        return list->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                             QStyle::SC_ComboBoxEditField, list);
    }
    if (qobject_cast<QLineEdit*>(w))
        return w->rect().adjusted(3, 3, -3, -3);
    return w->rect();
}

bool hasText(QWidget* w)
{
    // A label showing a pixmap is a picture, not text. A radio button always counts, and a line
    // edit counts its placeholder text as well.
    if (auto* label = qobject_cast<QLabel*>(w))
        return !label->text().trimmed().isEmpty() && label->pixmap().isNull();
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return !box->text().isEmpty();
    if (qobject_cast<QRadioButton*>(w))
        return true;
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return !group->title().isEmpty();
    if (auto* list = qobject_cast<QComboBox*>(w))
        return !list->currentText().isEmpty();
    if (auto* field = qobject_cast<QLineEdit*>(w))
        return !field->text().isEmpty() || !field->placeholderText().isEmpty();
    return false;
}

} // namespace

// The original palette and style are saved once and restored after every row, so one row's look
// never carries into the next.
class tst_Palette : public QObject, public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void shouldKeepEveryTextReadable_data();
    void shouldKeepEveryTextReadable();
    void shouldDrawRowCaptionsInReadableGrey_data();
    void shouldDrawRowCaptionsInReadableGrey();
    void shouldHighlightArchiveEntryReadably_data();
    void shouldHighlightArchiveEntryReadably();

private:
    void useLook(const QString& style, bool dark);

    QPalette m_palette;
    QString m_style;
};

void tst_Palette::initTestCase()
{
    m_palette = QApplication::palette();
    m_style = QApplication::style()->name();
}

void tst_Palette::init()
{
    initFixture();
}

void tst_Palette::cleanup()
{
    cleanupFixture();
    QApplication::setStyle(QStyleFactory::create(m_style));
    QApplication::setPalette(m_palette);
}

void tst_Palette::useLook(const QString& style, bool dark)
{
    QApplication::setStyle(QStyleFactory::create(style));
    // The style is set first because standardPalette is taken from the new style.
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
}

void tst_Palette::shouldKeepEveryTextReadable_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("entry");
    // Makes 2 styles × 2 palettes × (3 LOCAL entries + 1 REMOTE database entry), giving 16 rows.
    // REMOTE is tried only on the database page.
    for (const char* style : {"Fusion", "Windows"})
        for (bool dark : {true, false})
            for (const char* entry : {"LabelDatabase", "LabelDirectories", "LabelModules"})
                for (const char* mode : {"LOCAL", "REMOTE"}) {
                    if (qstrcmp(mode, "REMOTE") == 0 && qstrcmp(entry, "LabelDatabase") != 0)
                        continue;
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1, %2, %3, %4")
                            .arg(QLatin1String(style), dark ? "dark" : "standard", entry, mode)))
                        << QString::fromLatin1(style) << dark << QByteArray(mode)
                        << QString::fromLatin1(entry);
                }
}

void tst_Palette::shouldKeepEveryTextReadable()
{
    QFETCH(QString, style);
    QFETCH(bool, dark);
    QFETCH(QByteArray, mode);
    QFETCH(QString, entry);
    useLook(style, dark);
    QVERIFY(open(QByteArray(Filled).replace("%MODE%", mode).replace("%PURGE%", "/nowhere")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::mouseClick(control<QLabel>(entry), Qt::LeftButton);

    const QImage shot = m_window->grab().toImage();
    // Logical rectangles are scaled to image pixels. At a ratio of 2, a 10×20 area at (5,5)
    // becomes 20×40 at (10,10).
    const qreal dpr = shot.devicePixelRatio();
    QStringList unreadable;
    int measured = 0;
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        // Widgets whose parent is a combo box are skipped, because their text is already measured
        // through the combo box's own edit field.
        if (!w->isVisible() || !hasText(w) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        // textArea works in the widget's own coordinates, and mapTo moves the rectangle into the
        // window's grab.
        const QRect area = textArea(w).translated(w->mapTo(m_window.get(), QPoint(0, 0)));
        const QRect pixels(area.topLeft() * dpr, area.size() * dpr);
        QRgb background;
        const double ratio = textContrast(shot.copy(pixels), &background);
        ++measured;
        // Anything below 3:1 is listed by object name, or by class if it has no name, with its
        // ratio to one decimal place and its background colour.
        if (ratio < 3.0)
            unreadable.append(QStringLiteral("%1 (%2:1 on %3)")
                                  .arg(w->objectName().isEmpty()
                                           ? QString::fromLatin1(w->metaObject()->className())
                                           : w->objectName())
                                  .arg(ratio, 0, 'f', 1)
                                  .arg(QColor(background).name()));
    }
    // Requiring at least five measurements keeps a row that found almost no text from passing
    // without checking anything.
    QVERIFY(measured >= 5);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral(", "))));
}

void tst_Palette::shouldDrawRowCaptionsInReadableGrey_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("standard palette") << false;
    QTest::newRow("dark palette") << true;
}

void tst_Palette::shouldDrawRowCaptionsInReadableGrey()
{
    QFETCH(bool, dark);
    useLook(QStringLiteral("Fusion"), dark);
    QVERIFY(open(QByteArray(Filled).replace("%MODE%", "LOCAL").replace("%PURGE%", "/nowhere")));
    int captions = 0;
    for (QWidget* page : {static_cast<QWidget*>(m_window->databasePage->Panel6),
                          static_cast<QWidget*>(m_window->directoriesPage->Panel7)}) {
        for (QLabel* label : page->findChildren<QLabel*>()) {
            // Only labels with a buddy count as row captions.
            if (!label->buddy())
                continue;
            ++captions;
            const QColor text = label->palette().color(QPalette::WindowText);
            const QColor under = page->palette().color(QPalette::Window);
            QVERIFY2(label->font().bold(), qPrintable(label->text()));
            QVERIFY2(text.red() == text.green() && text.green() == text.blue(),
                     qPrintable(text.name()));
            QVERIFY2(under == QColor(Qt::white), qPrintable(under.name()));
            QVERIFY2(contrast(text.rgb(), under.rgb()) >= 4.5,
                     qPrintable(label->text() + QStringLiteral(" in ") + text.name()));
            // Grey, not black: the captions stay quieter than the values.
            QVERIFY2(contrast(text.rgb(), under.rgb()) < 15, qPrintable(text.name()));
        }
    }
    // Exactly 13 captions are expected across the two panels.
    QCOMPARE(captions, 13);
}

void tst_Palette::shouldHighlightArchiveEntryReadably_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dark");
    for (const char* style : {"Fusion", "Windows"})
        for (bool dark : {false, true})
            QTest::newRow(qPrintable(QLatin1String(style) + (dark ? ", dark" : ", standard")))
                << QString::fromLatin1(style) << dark;
}

void tst_Palette::shouldHighlightArchiveEntryReadably()
{
    QFETCH(QString, style);
    QFETCH(bool, dark);
    useLook(style, dark);
    const QString purge = m_dir->filePath(QStringLiteral("Purge"));
    QVERIFY(createEntries(purge, {QStringLiteral("2026/"), QStringLiteral("2025/")}));
    QVERIFY(
        writeAll(iniPath(),
                 QByteArray(Filled).replace("%MODE%", "LOCAL").replace("%PURGE%", purge.toUtf8())));
    auto settings = SettingsFile::open(iniPath());
    FileAliasEngine engine(cfgPath());
    {
        // The dialog lives in this inner scope, so it is destroyed before settings.reset()
        // releases the settings it was given.
        TdlgArchiveGDB dialog(*settings, engine, m_fake->services());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QComboBox* list = dialog.ComboBox1;
        QCOMPARE(list->count(), 3);
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        // The pointer rests on the second entry.
        const QModelIndex hovered = view->model()->index(1, 0);
        const QRect row = view->visualRect(hovered);
        QTest::mouseMove(view->viewport(), row.center());
        // The row gets both the pointer and the current index, so it is highlighted whichever of
        // the two the style draws.
        view->setCurrentIndex(hovered);
        QTRY_COMPARE(view->currentIndex(), hovered);

        const QImage shot = view->viewport()->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        auto area = [&](const QRect& r) {
            return shot.copy(QRect(r.topLeft() * dpr, r.size() * dpr));
        };
        QRgb rowBackground, listBackground;
        // The row is inset by 2 and 1 pixels to drop its edges. The third entry, which is not
        // hovered, serves as the reference for the list's normal look.
        const double onRow = textContrast(area(row.adjusted(2, 1, -2, -1)), &rowBackground);
        const double onList =
            textContrast(area(view->visualRect(view->model()->index(2, 0)).adjusted(2, 1, -2, -1)),
                         &listBackground);
        QVERIFY2(
            onRow >= 4.5,
            qPrintable(QStringLiteral("%1:1 on %2").arg(onRow).arg(QColor(rowBackground).name())));
        QVERIFY2(onList >= 4.5, qPrintable(QStringLiteral("%1:1").arg(onList)));
        // The hovered entry stands out from the others.
        QVERIFY2(contrast(rowBackground, listBackground) >= 3.0,
                 qPrintable(QColor(rowBackground).name() + QStringLiteral(" in ") +
                            QColor(listBackground).name()));
        // The popup is closed while the dialog and its combo box still exist.
        list->hidePopup();
    }
    settings.reset();
}

QTEST_MAIN(tst_Palette)
#include "tst_palette.moc"
