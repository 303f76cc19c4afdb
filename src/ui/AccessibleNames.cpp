/*
 * Gives LabelledComboBox an accessibility interface of its own. It reports the combo-box role and
 * the widget's accessible name, gives the current item as its value, has the drop-down list as its
 * one child, and offers actions that open that list. The factory is installed when the first
 * LabelledComboBox is built.
 */
#include "AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace {

class LabelledComboBoxInterface : public QAccessibleWidget
{
public:
    explicit LabelledComboBoxInterface(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        // Other roles, the name among them, come from the plain widget interface.
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The open list stays reachable, as under Qt's own interface for combo boxes.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        // Index 0 is the box's list view; any other index has no child, in line with childCount.
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// Qt asks the factories with the most derived class name first, so the subclass is ours.
QAccessibleInterface* labelledComboBoxes(const QString& key, QObject* object)
{
    if (key == QLatin1String("LabelledComboBox"))
        return new LabelledComboBoxInterface(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

LabelledComboBox::LabelledComboBox(QWidget* parent) : QComboBox(parent)
{
    // The static's lambda runs once, on the first construction, so the factory is never installed
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(labelledComboBoxes);
        return true;
    }();
    Q_UNUSED(installed);
}
