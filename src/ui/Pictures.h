#pragma once

#include <QIcon>
#include <QPixmap>

// The tool's own small pictures, compiled into the program and decoded once. A look-up of the
// style's standard icons searches every installed icon theme first, which costs more at
// start-up than building the whole window.
enum class Picture { FolderOpen, Ok, Cancel, Apply };

const QIcon& picture(Picture which);

// A PNG picture, read without trying the image plug-ins.
QPixmap pngPixmap(const QString& path);
