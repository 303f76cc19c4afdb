/*
 * Builds the tool's icons from PNG resources under :/icons/, each icon holding every listed size
 * so Qt can pick the one nearest the size drawn. All four icons are decoded together on the first
 * call to picture and kept for the program's life.
 */
#include "Pictures.h"

#include <QImageReader>
#include <QPixmap>

namespace {

QIcon load(std::initializer_list<const char*> files)
{
    QIcon icon;
    for (const char* file : files)
        icon.addPixmap(pngPixmap(QStringLiteral(":/icons/") + QLatin1String(file)));
    return icon;
}

} // namespace

QPixmap pngPixmap(const QString& path)
{
    // Without guessing, the reader loads no image plug-in: it asks every one of them otherwise.
    QImageReader reader(path, "PNG");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

const QIcon& picture(Picture which)
{
    static const QIcon folderOpen = load({"folder-open-16.png"});
    static const QIcon ok = load({"ok-16.png", "ok-32.png"});
    static const QIcon cancel = load({"cancel-16.png", "cancel-32.png"});
    static const QIcon apply = load({"apply-16.png", "apply-32.png"});
    switch (which) {
    case Picture::FolderOpen:
        return folderOpen;
    case Picture::Ok:
        return ok;
    case Picture::Cancel:
        return cancel;
    case Picture::Apply:
        return apply;
    }
    // Reached only for a value outside the enum's four names.
    return folderOpen;
}
