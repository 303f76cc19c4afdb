#pragma once

#include <QComboBox>

// On Linux, Qt names a drop-down box by its current item, so a screen reader hears
// "Client Data Mode" and not what the box is for. A LabelledComboBox is reported under its
// accessible name, with its current item as its value.
class LabelledComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LabelledComboBox(QWidget* parent = nullptr);
};
