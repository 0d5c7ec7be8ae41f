/*
 * Edits the settlement place of an order row, held either as a participant code or as a BIC,
 * together with the settlement date. The choose button opens the dialog of a hidden code edit; a
 * pick there is written into the row, while a value typed by hand takes effect when its edit is
 * left. Both paths end in RefreshEditState, which works out from the two texts which edit is
 * enabled and then reports the place id to the listener. The id is not stored in the frame: it is
 * looked up in settl_places each time it is asked for.
 */
#include "editing/frames/RegistratorCode.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

namespace {

const QString kReestrCode = QStringLiteral("reestr_cod");
const QString kReestrBic = QStringLiteral("reestr_bic");
const QString kOperDate = QStringLiteral("oper_date");

const QString kSettlPlaceId = QStringLiteral("settl_place_id");
const QString kPersonCode_RegistratorCode = QStringLiteral("person_code");
const QString kSettlBic = QStringLiteral("settl_bic");
const QString kSettlName = QStringLiteral("settl_name");

const QString kPlacesCaption = QStringLiteral("Места расчетов");
const QString kNotFound_RegistratorCode = QStringLiteral("Элемент не найден в справочнике");
const QString kOnlyOne_RegistratorCode = QStringLiteral("Должно быть заполнено только одно из полей "
                                        "\"Регистратор/депозитарий (место расчетов)\", \"BIC места расчетов\"");

// A code edit over the places in use that have a value of the column.
TDBCodeEdit* PlaceEdit(QWidget* parent, const char* name, const QString& field, const QStringList& sql,
                       const QString& codeField)
{
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, QString::fromLatin1(name), field, 12);
    edit->SetSQL(sql);
    edit->SetFieldCode(codeField);
    edit->SetFieldName(kSettlName);
    edit->CaptionDialog = kPlacesCaption;
    edit->NameNotFoundStr = kNotFound_RegistratorCode;
    return edit;
}

// The text of a code edit as the row would store it.
QString Typed(const TCodeEdit* edit)
{
    return edit->Text();
}

// Enabled edits are painted as editable, disabled ones in the button colour.
void SetCodeEditEnabled(TCodeEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    // The edit's own palette is copied and just its Base colour replaced, so its other colours
    // stay. The colour comes from the application palette, not from the edit, because the edit's
    // Base may already be the button colour from an earlier disabling.
    QPalette palette = edit->Edit()->palette();
    const QPalette standard = QApplication::palette(edit->Edit());
    palette.setColor(QPalette::Base, enabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    edit->Edit()->setPalette(palette);
}

// The lowest id of the places in use with the statement's value; 0 when none.
// The typed value is bound, never put into the statement.
qint64 PlaceIdBy(const QString& sql, const QString& value)
{
    // min() over no matching rows yields null, not an empty result; null becomes 0, which the
    // callers read as "no place".
    const QVariant id = GetParamValue(sql, {value});
    return id.isNull() ? 0 : id.toLongLong();
}

// Both statements look only at places in use, as the lists of the edits do. With min() the answer
// does not depend on row order: if ids 7 and 12 share a BIC, the result is 7.
const QString kPlaceByBic =
    QStringLiteral("select min(settl_place_id) from settl_places where in_use = 'Y' and settl_bic = :P0");
const QString kPlaceByCode =
    QStringLiteral("select min(settl_place_id) from settl_places where in_use = 'Y' and person_code = :P0");

} // namespace

TFrameRegistratorCode::TFrameRegistratorCode(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("FrameRegistratorCode"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(3, 1);

    edReestrCode = PlaceEdit(this, "edReestrCode", kReestrCode,
                             {QStringLiteral("select *"), QStringLiteral("from settl_places"),
                              QStringLiteral("where in_use = 'Y'"),
                              QStringLiteral("and person_code is not null and person_code <> ''"),
                              QStringLiteral("order by settl_place_id")},
                             kPersonCode_RegistratorCode);
    edReestrBic = PlaceEdit(this, "edReestrBic", kReestrBic,
                            {QStringLiteral("select *"), QStringLiteral("from settl_places"),
                             QStringLiteral("where in_use = 'Y'"),
                             QStringLiteral("and settl_bic is not null and settl_bic <> ''"),
                             QStringLiteral("order by settl_place_id")},
                            kSettlBic);

    // This edit is hidden and serves for its dialog and for the dictionary row the dialog leaves
    // behind, which SettlPlaceChosen reads. Its list, unlike the two above, also has places with
    // neither code nor BIC.
    edSettlPlace = new TCodeEdit(this);
    edSettlPlace->setObjectName(QStringLiteral("edSettlPlace"));
    edSettlPlace->SetSQL({QStringLiteral("select *"), QStringLiteral("from settl_places"),
                          QStringLiteral("where in_use='Y'"), QStringLiteral("order by settl_place_id")});
    edSettlPlace->CaptionDialog = kPlacesCaption;
    edSettlPlace->NameNotFoundStr = kNotFound_RegistratorCode;
    edSettlPlace->Columns.Clear();
    // settl_place_id must stay first in this table: the column is hidden below by its index 0.
    static const struct
    {
        const char* field;
        const char* caption;
    } columns[] = {
        {"settl_place_id", ""},
        {"settl_name", "Наименование места расчетов"},
        {"person_code", "Код места расчетов"},
        {"settl_bic", "BIC места расчетов"},
        {"dep_code", "Код места хранения"},
        {"dep_name", "Краткое наименование места хранения"},
    };
    for (const auto& c : columns) {
        TCodeEditColumn& column = edSettlPlace->Columns.Add();
        column.SetFieldName(QString::fromLatin1(c.field));
        column.SetCaption(QString::fromUtf8(c.caption));
    }
    // The id is the code the dialog returns; it is not shown.
    edSettlPlace->Columns.GetColumn(0).SetVisible(false);
    edSettlPlace->hide();

    lbSettlName = new QLineEdit(this);
    lbSettlName->setObjectName(QStringLiteral("lbSettlName"));
    // The three edits share one name field. The casts give the initializer list a single element
    // type; a mix of TDBCodeEdit* and TCodeEdit* would not compile.
    for (TCodeEdit* edit : {static_cast<TCodeEdit*>(edReestrCode), static_cast<TCodeEdit*>(edReestrBic), edSettlPlace})
        edit->SetNameEdit(lbSettlName);

    btChoose = new QToolButton(this);
    btChoose->setObjectName(QStringLiteral("btChoose"));
    btChoose->setText(QStringLiteral("..."));

    edOperDate = new TkvbDBDateEdit(this);
    edOperDate->setObjectName(QStringLiteral("edOperDate"));
    edOperDate->SetDataSource(nullptr, kOperDate);
    edOperDate->CheckOnExit = true;

    lbReestrCode =
        PageBuilder::Caption(this, QStringLiteral("Регистратор/депози-\nтарий (место расчета)"), edReestrCode);
    lbReestrBic = PageBuilder::Caption(this, QStringLiteral("BIC места расчетов"), edReestrBic);
    lbOperDate = PageBuilder::Caption(this, QStringLiteral("Дата расчетов"), edOperDate);

    grid->addWidget(lbReestrCode, 0, 0);
    grid->addWidget(edReestrCode, 0, 1);
    grid->addWidget(btChoose, 0, 2);
    grid->addWidget(lbSettlName, 0, 3, 2, 1, Qt::AlignTop);
    grid->addWidget(lbReestrBic, 1, 0);
    grid->addWidget(edReestrBic, 1, 1);
    grid->addWidget(lbOperDate, 2, 0);
    grid->addWidget(edOperDate, 2, 1);
    grid->setRowStretch(3, 1);
    // The place's name takes the row's width, and at least forty characters
    // where the frame is given only what it asks for: a settlement place's
    // full name is long, and a narrow edit shows only its end.
    grid->setColumnStretch(3, 1);
    lbSettlName->setMinimumWidth(lbSettlName->fontMetrics().averageCharWidth() * 40);

    // Other circumstances are ignored, so the row's code and BIC are overwritten only after the
    // dialog.
    edSettlPlace->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (circumstances == ccAfterDialog)
            SettlPlaceChosen();
    };
    // The state is recomputed on leaving an edit and not during typing, so the other edit is not
    // switched at each keystroke.
    const auto leftAfterChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (circumstances == ccOnExit)
            RefreshEditState();
    };
    edReestrCode->OnCodeChange = leftAfterChange;
    edReestrBic->OnCodeChange = leftAfterChange;
    // The connection is kept because SetReadOnly breaks it and makes it again.
    FChooseClick = connect(btChoose, &QToolButton::clicked, this, &TFrameRegistratorCode::btChooseClick);
}

TFrameRegistratorCode::~TFrameRegistratorCode() = default;

void TFrameRegistratorCode::FixChanges()
{
}

void TFrameRegistratorCode::SetDataSet(TDataSet* DataSet)
{
    TFrameBaseTypeF::SetDataSet(DataSet);
    // The full list is reached through the choose button only.
    edReestrBic->Button()->setEnabled(false);
    edReestrCode->Button()->setEnabled(false);
    // Has to come after the base binding, since the enabled state is derived from the texts the
    // edits hold for the new dataset.
    RefreshEditState();
}

// FChooseClick also serves as the flag "the button works". It is reset after the disconnect so
// that a later call with false connects again, and it is tested before connecting because calling
// with false twice would otherwise open the dialog twice for one click.
void TFrameRegistratorCode::SetReadOnly(bool readOnly)
{
    TFrameBaseTypeF::SetReadOnly(readOnly);
    if (readOnly) {
        disconnect(FChooseClick);
        FChooseClick = {};
    } else if (!FChooseClick) {
        FChooseClick = connect(btChoose, &QToolButton::clicked, this, &TFrameRegistratorCode::btChooseClick);
    }
}

void TFrameRegistratorCode::SetFrameReadOnly(bool readOnly)
{
    TFrameBaseTypeF::SetFrameReadOnly(readOnly);
    SetReadOnly(readOnly);
}

void TFrameRegistratorCode::btChooseClick()
{
    edSettlPlace->GetInfoWithDialog();
}

void TFrameRegistratorCode::SettlPlaceChosen()
{
    TDataSet* row = ds()->DataSet();
    const TDataSet* places = edSettlPlace->DictionarySQL();
    // Without a bound row or a current place the row is left untouched.
    if (!row || !places || !places->Active() || places->IsEmpty())
        return;
    const QString bic = places->FindField(kSettlBic) ? places->FindField(kSettlBic)->AsString() : QString();
    const QString code = places->FindField(kPersonCode_RegistratorCode) ? places->FindField(kPersonCode_RegistratorCode)->AsString() : QString();
    // A row already being inserted or edited takes the values as it is; only a browsing one has to
    // be switched first.
    if (row->State() == dsBrowse)
        row->Edit();
    // The BIC is written even when empty, which removes the previous one. The choice is then made
    // on what the field holds after the write: a place with both a BIC and a code leaves
    // reestr_cod cleared, a place with only a code leaves reestr_bic empty and fills reestr_cod.
    // Either way the two are not filled together.
    row->FieldByName(kReestrBic).SetAsString(bic);
    if (!row->FieldByName(kReestrBic).AsString().isEmpty())
        row->FieldByName(kReestrCode).Clear();
    else
        row->FieldByName(kReestrCode).SetAsString(code);
    const TField* name = places->FindField(kSettlName);
    lbSettlName->setText(name ? name->AsString() : QString());
    RefreshEditState();
    TellSettlPlace();
}

void TFrameRegistratorCode::RefreshEditState()
{
    const bool code = !Typed(edReestrCode).isEmpty();
    const bool bic = !Typed(edReestrBic).isEmpty();
    const auto set = [](TCodeEdit* edit, bool enabled) {
        if (!edit->ReadOnly())
            SetCodeEditEnabled(edit, enabled);
    };
    // The case of both filled matches no branch here, so each edit keeps the state it had.
    if (!code && !bic) {
        set(edReestrCode, true);
        set(edReestrBic, true);
    } else if (code && !bic) {
        set(edReestrCode, true);
        set(edReestrBic, false);
    } else if (!code && bic) {
        set(edReestrBic, true);
        set(edReestrCode, false);
    }
    // Sent on each refresh, changed or not, so a listener must cope with receiving the same id
    // again.
    TellSettlPlace();
}

void TFrameRegistratorCode::TellSettlPlace()
{
    // The id is computed only when someone listens; otherwise no database lookup is made.
    if (OnChangeSettlPlace)
        OnChangeSettlPlace(this, SelectedSettlPlaceID());
}

bool TFrameRegistratorCode::IsSelectedBic() const
{
    // A filled but disabled edit does not count as selected. Qt also reports a widget as disabled
    // when its parent is, so in a disabled frame nothing is selected and the place id is 0.
    return edReestrBic->isEnabled() && !Typed(edReestrBic).isEmpty();
}

bool TFrameRegistratorCode::IsSelectedCode() const
{
    return edReestrCode->isEnabled() && !Typed(edReestrCode).isEmpty();
}

qint64 TFrameRegistratorCode::SelectedSettlPlaceID() const
{
    // A BIC that no place in use has does not end the search: its 0 falls through to the code,
    // which is tried if its edit is enabled and filled.
    if (IsSelectedBic())
        if (const qint64 id = PlaceIdBy(kPlaceByBic, Typed(edReestrBic)))
            return id;
    if (IsSelectedCode())
        return PlaceIdBy(kPlaceByCode, Typed(edReestrCode));
    return 0;
}

bool TFrameRegistratorCode::SyntaxCheck()
{
    // The base check runs first and its result is kept: the test below can turn true into false
    // but not the reverse, and its error is added to those already listed.
    bool result = TFrameBaseTypeF::SyntaxCheck();
    if (!Typed(edReestrCode).isEmpty() && !Typed(edReestrBic).isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, kOnlyOne_RegistratorCode, kNoPage, edReestrCode);
        result = false;
    }
    return result;
}
