#pragma once

#include <QDialog>

class QLabel;

// The updater's splash form: the splash picture over the whole client area,
// invisible when created, faded in by SlowlyShow.
class TfrmLogo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogo(QWidget* parent = nullptr);
    // Raises the opacity from 0 to 255 in 256 settings, pausing stepDelayMs after
    // each and handling the pending window events.
    void SlowlyShow(int stepDelayMs = 2);
    // The last opacity set, 0 to 255.
    int AlphaBlendValue() const { return FAlphaBlendValue; }

    QLabel* ImgLogo = nullptr;

private:
    void SetAlphaBlendValue(int value);
    int FAlphaBlendValue = 0;
};
