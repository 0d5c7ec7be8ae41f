#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;
class TDBCodeEdit;

// Whose codes the participant edit offers.
enum TdasType { dasDeponents, dasClients, dasEntrustor, dasDeposit };

// The row of three chained code edits many order pages ask for: a
// participant, one of its depo accounts and a section of that account, each
// lookup narrowed by the codes chosen before it. Newer formats also ask for
// the section identifier, shown on the extra panel in modern mode.
//
// The page binds the edits to its own fields and handles their changes; the
// frame sets only captions and lookups.
class TfrmDepAccSec : public TFrameBaseTypeF
{
    Q_OBJECT
    Q_PROPERTY(bool ModernMode READ ModernMode WRITE SetModernMode)

public:
    explicit TfrmDepAccSec(QWidget* parent = nullptr);
    ~TfrmDepAccSec() override;

    // The captions of the three labels and the participant lookup of the kind;
    // no dataset is bound here.
    void SetDataSet(TdasType dasType, const QString& depCaption, const QString& accCaption, const QString& secCaption);
    using TFrameBaseTypeF::SetDataSet;

    // The identifier panel: shown, the frame grows by its height; hidden, it
    // shrinks by the same.
    bool ModernMode() const { return FModernMode; }
    void SetModernMode(bool value);

    // The accounts of the participant typed, and the sections of that
    // participant's account typed; the typed codes are bound values. The edits
    // call them when they are entered.
    void PrepareAccountLookup();
    void PrepareSectionLookup();

    void FixChanges() override {}

    QLabel* lbDep = nullptr;
    TDBCodeEdit* ceDeponent = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* lbAcc = nullptr;
    TDBCodeEdit* ceAccount = nullptr;
    QLabel* lbSec = nullptr;
    TDBCodeEdit* ceSection = nullptr;

    QWidget* ModernPanel = nullptr;
    QLabel* SectionIdentLabel = nullptr;
    TDBCodeEdit* SectionIdentCodeEdit = nullptr;
    QLineEdit* SectionIdentEdit = nullptr;

private:
    bool FModernMode = false;
};
