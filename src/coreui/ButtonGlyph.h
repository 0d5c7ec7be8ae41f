#pragma once

class QAbstractButton;
class QString;

// Loads the program's picture of that name into the button's icon. A picture
// holding several glyph images side by side (each as wide as the picture is
// high) gives its first image for the normal state and its second, when there
// is one, for the disabled state; that count is returned. The name is a Qt
// resource or file path (":/..." or an absolute path), else the picture
// ":/glyphs/<name>.png". Any failure leaves the button as it was and gives 0.
int LoadButtonGlyph(QAbstractButton* button, const QString& resourceName);
