#pragma once

#include "editing/forms/FrameBaseTypeF.h"
#include "editing/frames/AddInfoText.h"

class QGroupBox;
class QLineEdit;
class QStackedWidget;
class TBCDStringEdit;
class TCodeEdit;
class TDBMemo;

// The additional information of the payment requisites, the pages of order
// 18 and the status processing advice: add_info as a memo bound to the
// frame's dataset or, for payment destination "08", as tagged text composed
// from nine edits (AddInfoText.h) that the frame writes itself.
class TfrmAddInfo2 : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmAddInfo2(QWidget* parent = nullptr);
    ~TfrmAddInfo2() override;

    // The payment destination code. Any code but "08" shows the memo, the
    // frame as high as the memo and a little more, and the memo marked by the
    // destination checker; "08" shows the edits, filled from the memo's
    // trimmed text when it has one.
    const QString& Destination() const { return FDestination; }
    void SetDestination(const QString& destination);

    // Read-only makes the memo and the edits read-only; editable again makes
    // them editable (the memo marked as its destination and checks say).
    void SetReadOnly(bool readOnly);
    // The same through the base frame's switch.
    void SetFrameReadOnly(bool readOnly) override;

    // The height the page gives the frame's container.
    int GetHeight() const;

    // Destination "08": the rules of the edits' values for the security group
    // of the destination checker, reported as errors on the edits without a
    // page; True when none was reported. Any other destination: True.
    bool SyntaxCheck() override;
    // The error when the text to be stored is longer than the column.
    QString ValidCheck() override;
    // Destination "08", an open dataset and an editable frame: the composed
    // text goes into add_info.
    void FixChanges() override;

    // The text to be stored: tagged for "08", the memo's lines otherwise.
    QString ComposedText() const;
    // The texts of the nine edits.
    TAddInfoFields EditValues() const;
    // The edit of a value.
    QWidget* EditOf(TAddInfoField field) const;

    QStackedWidget* PC = nullptr;
    QWidget* pgMemo = nullptr;
    QWidget* pgEdits = nullptr;
    TDBMemo* Memo = nullptr;
    QGroupBox* gbEdits = nullptr;
    QLineEdit* edPerson = nullptr;
    TCodeEdit* cePersonType = nullptr;
    QLineEdit* edDocNum = nullptr;
    QLineEdit* edDocPart = nullptr;
    TBCDStringEdit* edAOQuantity = nullptr;
    TBCDStringEdit* edAPQuantity = nullptr;
    TBCDStringEdit* edOBQuantity = nullptr;
    TBCDStringEdit* edIPQuantity = nullptr;
    QLineEdit* edAddInfo = nullptr;

private:
    // Fills the edits from the tagged text; an empty text leaves them.
    void ShowTaggedText(const QString& text);
    // The memo as the destination checker marks it, kept read-only while the
    // frame is.
    void MarkMemo();

    QString FDestination;
};
