#pragma once

#include "repository/pages/RpzFrameBase.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TDBCodeEdit;
class TDBComboBox;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The first frame of every questionnaire page, "Параметры документа": the
// exchange parameters of the repository document (sender, receiver,
// outgoing number, form, purpose, filing date, version) and the document it
// refers to. It publishes the message's purpose to the open document as
// "msgAction" and refuses an outgoing number another repository document
// carries.
class TrpzFrameDocParameters : public TrpzFrameBase
{
    Q_OBJECT

public:
    explicit TrpzFrameDocParameters(QWidget* parent = nullptr);
    ~TrpzFrameDocParameters() override;

    TDBCodeEdit* SenderCodeEdit = nullptr;
    QLineEdit* SenderEdit = nullptr;
    TDBCodeEdit* ReceiverCodeEdit = nullptr;
    QLineEdit* ReceiverEdit = nullptr;
    TkvbDBEdit* DocumentOutNumberEdit = nullptr;
    TDBCodeEdit* DocumentFormCodeEdit = nullptr;
    QLineEdit* DocumentFormEdit = nullptr;
    TDBComboBox* ActionComboBox = nullptr;
    TkvbDBDateEdit* FileDateEdit = nullptr;
    TkvbDBEdit* VersionEdit = nullptr;
    QWidget* gbReferencedDocument = nullptr;
    TkvbDBEdit* ReferencedDocumentNumberEdit = nullptr;
    TkvbDBDateEdit* ReferencedDocumentDateEdit = nullptr;
    TDBComboBox* ReferencedDocumentActionComboBox = nullptr;

    // Fired whenever the text of the referenced number or date changes.
    TNotifyEvent OnReferencedDocumentRequisitesChanged;

    // Reads the row, publishes "msgAction", fills the purpose lists and
    // declares the checks.
    void OpenBodyOrder() override;
    // The checks of the referenced document, once every frame is open (they
    // look at the deal contents frame), then the edits marked again.
    void DocumentOpened(QObject* sender);
    void SetReferencedDocumentChecks();
    // The base checks and the uniqueness of the outgoing number.
    bool SyntaxCheck() override;
    // The outgoing number is kept in the document's row, the rest in the
    // repository row.
    void UpdateEdit() override;
    void SetChecks(TDataSet* DataSet) override;
    // Whether the referenced document's block is shown.
    bool ReferenceShown() const;

private:
    QWidget* m_referenceBlock = nullptr;
};
