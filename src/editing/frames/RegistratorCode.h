#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QMetaObject>
#include <QtGlobal>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class TCodeEdit;
class TDBCodeEdit;
class TkvbDBDateEdit;

// Told which settlement place the frame now names (0 when none).
using TSettlPlaceIDChangeValue = std::function<void(QObject* sender, qint64 settlPlaceId)>;

// The place of settlement of a crediting or debiting order, named either by the
// participant code of the registrar or depository or by the place's BIC, never
// both, with the settlement date. The two code edits look up only their own
// kind of places and open no dialog: the full list of places is reached through
// the choose button. Whichever edit holds a value stays editable and the other
// is disabled.
//
// Its errors carry no page: the page that embeds it gives them its own.
class TFrameRegistratorCode : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TFrameRegistratorCode(QWidget* parent = nullptr);
    ~TFrameRegistratorCode() override;

    // The base check; then both the code and the BIC filled is an error on the code edit.
    bool SyntaxCheck() override;
    // The base binding; the code edits' own dialogs are closed and the edits'
    // state follows their values.
    void SetDataSet(TDataSet* DataSet) override;
    // The edits write as they are left.
    void FixChanges() override;

    // A read-only frame cannot open the full list of places.
    void SetReadOnly(bool readOnly);
    void SetFrameReadOnly(bool readOnly) override;

    // With both edits empty both are enabled; with one of them filled only it
    // is. Both filled (typed) leave the state as it is, for the check to
    // report. A read-only edit is left alone. Tells OnChangeSettlPlace.
    void RefreshEditState();

    // The BIC edit, else the code edit, is enabled and holds text.
    bool IsSelectedBic() const;
    bool IsSelectedCode() const;
    // The place the selected BIC, else the selected code, names among the
    // places in use (the lowest id when several share it); 0 when none.
    qint64 SelectedSettlPlaceID() const;

    TSettlPlaceIDChangeValue OnChangeSettlPlace;

    TDBCodeEdit* edReestrCode = nullptr;
    TDBCodeEdit* edReestrBic = nullptr;
    TCodeEdit* edSettlPlace = nullptr;
    QLineEdit* lbSettlName = nullptr;
    QToolButton* btChoose = nullptr;
    TkvbDBDateEdit* edOperDate = nullptr;
    QLabel* lbReestrCode = nullptr;
    QLabel* lbReestrBic = nullptr;
    QLabel* lbOperDate = nullptr;

private:
    // A place was chosen from the full list: its BIC, or without one its
    // code, goes into the row.
    void SettlPlaceChosen();
    void btChooseClick();
    void TellSettlPlace();

    QMetaObject::Connection FChooseClick;
};
