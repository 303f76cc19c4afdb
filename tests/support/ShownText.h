#pragma once

#include <QString>
#include <QTextDocument>

// What a person reads in a tooltip (or a label left in Qt's automatic format): Qt draws a text
// that looks like markup (Qt::mightBeRichText) as rich text, any other text as it is. Compare
// this, not the raw string, when a test asks what the user sees.
inline QString shownText(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}
