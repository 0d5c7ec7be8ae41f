/*
 * Cuts a strip of square images into icon states, touching the button only after the picture has
 * loaded.
 */
#include "coreui/ButtonGlyph.h"

#include <QAbstractButton>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QString>

int LoadButtonGlyph(QAbstractButton* button, const QString& resourceName)
{
    if (!button || resourceName.isEmpty())
        return 0;
    const QString path = resourceName.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(resourceName)
                           ? resourceName
                           : QStringLiteral(":/glyphs/%1.png").arg(resourceName);
    const QPixmap picture(path);
    if (picture.isNull() || picture.height() <= 0)
        return 0;
    const int side = picture.height();
    // A 32x16 picture gives 2 images. One narrower than it is high divides to 0, so it is raised
    // to 1 and copied at its own width.
    const int count = std::max(1, picture.width() / side);
    QIcon icon;
    icon.addPixmap(picture.copy(0, 0, std::min(side, picture.width()), side), QIcon::Normal);
    if (count > 1)
        icon.addPixmap(picture.copy(side, 0, side, side), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(std::min(side, picture.width()), side));
    return count;
}
