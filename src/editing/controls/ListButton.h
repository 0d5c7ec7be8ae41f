#pragma once

#include <QStyle>

class QString;
class QToolButton;
class QWidget;

// One of the Add, Edit and Delete buttons beside a list's grid: a small tool
// button with the style's icon and the hint as its tooltip.
QToolButton* MakeListButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap icon);
