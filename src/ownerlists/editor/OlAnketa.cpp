/*
 * Builds the questionnaire frame, binds it to the shareholder's rows and keeps the shown blocks in
 * step with the current row. A data change runs dsDataChange, which picks the block by
 * individual_or_entity and gives the documents list its document type. A kind chosen in the
 * natural person's block comes back through a callback, and this frame decides whether to store
 * it. SyntaxCheck first refreshes the additional information, then runs the base, block and list
 * checks and adds the residency errors. SetDataSet has to run before rows are shown or checked.
 */
#include "ownerlists/editor/OlAnketa.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "coreui/MsgRoutines.h"
#include "directories/requisites/PersonRegDocs.h"
#include "directories/requisites/Phones.h"
#include "directories/requisites/ShareholderDtls.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"
#include "ownerlists/editor/AnketaRules.h"
#include "ownerlists/editor/OlAnketaFiz.h"
#include "ownerlists/editor/OlAnketaUr.h"
#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"
#include "ownerlists/model/DBOrder62.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Compared with DocType in two places: the constructor picks the documents list's mode by it, and
// RefreshAddInfo works for this type alone.
const QString kTransit = QStringLiteral("TRANZIT");

// The edit gets its column name with no data source yet, as the frame is built before any rows are
// known.
TkvbDBEdit* AnketaEdit(QWidget* parent, const char* name, const char* field)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(nullptr, QLatin1String(field));
    return edit;
}

TDBMemo* AnketaMemo(QWidget* parent, const char* name, const char* field, int height)
{
    auto* memo = new TDBMemo(parent);
    memo->setObjectName(QLatin1String(name));
    memo->SetDataSource(nullptr, QLatin1String(field));
    memo->setMaximumHeight(height);
    return memo;
}

// The open document's type as the edit window keeps it.
QString OpenDocType()
{
    return GetOpenDocParam().GetPBNS(QStringLiteral("DocType"));
}

// Grows or shrinks the frame by a panel shown or hidden.
void ShowPanel(QWidget& frame, QWidget& panel, bool shown)
{
    // The size hint serves for both directions, so hiding and showing again return to the same
    // height: with a hint of 60 a frame of 500 goes to 440 and back to 500. Callers must call this
    // on a real change only, or the height would drift.
    const int height = panel.sizeHint().height();
    panel.setVisible(shown);
    // A frame lower than the panel stops at zero: 40 less 60 gives 0, not a negative height.
    frame.resize(frame.width(), std::max(0, frame.height() + (shown ? height : -height)));
}

} // namespace

TfrmOLAnketa::TfrmOLAnketa(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmOLAnketa"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    gbAnketa = new QGroupBox(QStringLiteral("Анкетные данные"), this);
    auto* kinds = new QVBoxLayout(gbAnketa);
    frmFiz = new TfrmOlAnketaFiz(gbAnketa);
    frmUr = new TfrmOlAnketaUr(gbAnketa);
    pnlNoClientType = new QLabel(QStringLiteral("Тип анкеты не определен"), gbAnketa);
    pnlNoClientType->setObjectName(QStringLiteral("pnlNoClientType"));
    pnlNoClientType->setAlignment(Qt::AlignCenter);
    // Both blocks and the label start hidden; dsDataChange shows the one that fits once rows are
    // bound.
    for (QWidget* w : {static_cast<QWidget*>(frmFiz), static_cast<QWidget*>(frmUr), static_cast<QWidget*>(pnlNoClientType)}) {
        kinds->addWidget(w);
        w->setVisible(false);
    }
    outer->addWidget(gbAnketa);

    pFIOManager = new QWidget(this);
    pFIOManager->setObjectName(QStringLiteral("pFIOManager"));
    auto* manager = new QFormLayout(pFIOManager);
    mmManagerInfo = AnketaMemo(pFIOManager, "mmManagerInfo", "manager_info", 40);
    manager->addRow(QStringLiteral("Ф.И.О. руководителя"), mmManagerInfo);
    outer->addWidget(pFIOManager);

    pAdress = new QWidget(this);
    pAdress->setObjectName(QStringLiteral("pAdress"));
    auto* addresses = new QHBoxLayout(pAdress);
    addresses->setContentsMargins(0, 0, 0, 0);
    auto* reg = new QGroupBox(QStringLiteral("Адрес местонахождения /регистр."), pAdress);
    auto* regRows = new QFormLayout(reg);
    edCountry = AnketaEdit(reg, "edCountry", "country");
    regRows->addRow(QStringLiteral("Страна"), edCountry);
    mmAddress = AnketaMemo(reg, "mmAddress", "address", 44);
    regRows->addRow(QStringLiteral("Адрес"), mmAddress);
    edIndex = AnketaEdit(reg, "edIndex", "index");
    regRows->addRow(QStringLiteral("Индекс"), edIndex);
    addresses->addWidget(reg);
    auto* post = new QGroupBox(QStringLiteral("Получатель корреспонденции"), pAdress);
    auto* postRows = new QFormLayout(post);
    edPostCountry = AnketaEdit(post, "edPostCountry", "post_country");
    postRows->addRow(QStringLiteral("Страна"), edPostCountry);
    mmPostAddress = AnketaMemo(post, "mmPostAddress", "post_address", 44);
    postRows->addRow(QStringLiteral("Адрес"), mmPostAddress);
    edPostIndex = AnketaEdit(post, "edPostIndex", "post_index");
    postRows->addRow(QStringLiteral("Индекс"), edPostIndex);
    mmPostName = AnketaMemo(post, "mmPostName", "post_name", 40);
    postRows->addRow(QStringLiteral("Наименование\r\nполучателя"), mmPostName);
    addresses->addWidget(post);
    outer->addWidget(pAdress);

    auto* contacts = new QHBoxLayout;
    auto* mail = new QFormLayout;
    edEmail = AnketaEdit(this, "edEmail", "email");
    mail->addRow(QStringLiteral("Адрес электронной почты"), edEmail);
    contacts->addLayout(mail, 1);
    frmPhones = new TfrmPhones(this);
    contacts->addWidget(frmPhones, 1);
    outer->addLayout(contacts);

    frmPersonRegDocs = new TfrmPersonRegDocs(this);
    // The mode is settled once, from the document type found while the frame is being built.
    frmPersonRegDocs->SetMode(OpenDocType() == kTransit ? pemFor4RESTR08 : pemForOrder62);
    outer->addWidget(frmPersonRegDocs);

    GB_AddInfo = new QGroupBox(this);
    GB_AddInfo->setObjectName(QStringLiteral("GB_AddInfo"));
    auto* addInfo = new QFormLayout(GB_AddInfo);
    edAddInfo = AnketaEdit(GB_AddInfo, "edAddInfo", "add_info");
    addInfo->addRow(QStringLiteral("Доп. информация"), edAddInfo);
    outer->addWidget(GB_AddInfo);

    frmShareholderDtls = new TfrmShareholderDtls(this);
    outer->addWidget(frmShareholderDtls);

    for (TfrmCustomList* list : {static_cast<TfrmCustomList*>(frmPhones), static_cast<TfrmCustomList*>(frmPersonRegDocs),
                                 static_cast<TfrmCustomList*>(frmShareholderDtls)})
        list->SetViewOnly(true);
    // The version of the document open in the edit window, else that of the open owner list.
    QString version = GetOpenDocParam().GetPBNS(QStringLiteral("Version"));
    if (version.isEmpty() && CurrentDBOrder62())
        version = CurrentDBOrder62()->XMLVersion();
    // Converted once here and kept; RefreshAddInfo later compares it with pvFCDR_12_02.
    FDocPartadVersion = PartadVersionFromText(version);
    // The block only reports the chosen code. Writing it to the row is left to this frame, because
    // the choice may also delete registration documents, which the block doesn't know.
    frmFiz->OnIndividualTypeChosen = [this](const QString& code) { frmFizIndividualTypeComboBoxChange(code); };
}

void TfrmOLAnketa::SetViewManagerInfo(bool value)
{
    // An unchanged value must leave here, since ShowPanel would otherwise add or subtract the
    // panel's height a second time.
    if (value == FViewManagerInfo)
        return;
    FViewManagerInfo = value;
    ShowPanel(*this, *pFIOManager, value);
}

void TfrmOLAnketa::SetViewAddInfo(bool value)
{
    // The same guard as for the manager's panel: the height may change only when the flag does.
    if (value == FViewAddInfo)
        return;
    FViewAddInfo = value;
    ShowPanel(*this, *GB_AddInfo, value);
}

void TfrmOLAnketa::SetDataSet(TDataSet* dsShareholder, TDataSet* dsRegDocs, TDataSet* dsPhones,
                              TDataSet* dsShareholderDtls)
{
    TFrameBaseTypeF::SetDataSet(dsShareholder);
    frmFiz->SetDataSet(dsShareholder);
    frmUr->SetDataSet(dsShareholder);
    // With no owner list open the three lists get a null index list.
    TIndexList* keys = CurrentDBOrder62() ? &CurrentDBOrder62()->IndexList() : nullptr;
    frmPersonRegDocs->SetIndexList(keys);
    frmPersonRegDocs->SetPersonType(QStringLiteral("O2"));
    frmPersonRegDocs->SetDataSet(dsRegDocs);
    frmPhones->SetIndexList(keys);
    frmPhones->SetPersonType(QStringLiteral("O2"));
    frmPhones->SetMinEntries(0);
    frmPhones->SetDataSet(dsPhones);
    frmShareholderDtls->SetIndexList(keys);
    frmShareholderDtls->SetPersonType(QStringLiteral("O2"));
    frmShareholderDtls->SetMinEntries(0);
    frmShareholderDtls->SetDataSet(dsShareholderDtls);
    // The handler is set after all the parts are bound, because dsDataChange reaches into both the
    // block and the documents list. The direct call that follows brings the panels in line with
    // the current row without waiting for a change.
    ds()->OnDataChange = [this] { dsDataChange(); };
    dsDataChange();
}

// Gives an empty string for no data set, a closed or empty one, an absent column and a blank value
// alike, so callers can compare codes without checking the row first. Values come back trimmed.
QString TfrmOLAnketa::RowText(const char* field) const
{
    TDataSet* row = ds()->DataSet();
    const TField* found = row && row->Active() && !row->IsEmpty() ? row->FindField(QLatin1String(field)) : nullptr;
    return found ? found->AsString().trimmed() : QString();
}

void TfrmOLAnketa::dsDataChange()
{
    TDataSet* row = ds()->DataSet();
    const QString kind = row ? RowText("individual_or_entity") : QString();
    const bool individual = kind == QLatin1String("INDV");
    const bool legalEntity = kind == QLatin1String("LEGL");
    frmFiz->setVisible(individual);
    frmUr->setVisible(legalEntity);
    SetViewManagerInfo(legalEntity);
    // For an unknown kind the documents list keeps the document type it had from the earlier row.
    if (individual || legalEntity)
        frmPersonRegDocs->SetRegDocType(
            OwnerListRegDocType(OwnerListPersonKind(kind, RowText("individual_type"))));
    // The label needs a bound data set. A bound set without rows also reads as an unknown kind and
    // shows it, while no data set at all hides all three.
    pnlNoClientType->setVisible(row && !individual && !legalEntity);
    // The kind list is not bound to the column, so it has to be told of each row change.
    frmFiz->RefreshIndividualType();
}

// The dictionary query yields 1 when the code is among the LEGL entries; a result that doesn't
// convert to 1 counts as false. Each call runs a query, so loops over documents pay for one per
// row.
bool TfrmOLAnketa::IsLegalEntityDocType(const QString& docType)
{
    // The type is bound, never written into the statement.
    return GetParamValue(QStringLiteral("select 1 from v_partad_dicts_all_version where partad_dict_id = 'LEGL' "
                                        "and kvb_code = :P0 "),
                         {docType})
               .toInt() == 1;
}

// Collects the documents in row order up to and including the first of a legal entity's type: of
// three documents with such a type on the second, two are returned and the last one carries the
// flag. The walk uses the list's own data set, so its cursor moves to the stopping row or past the
// last one.
QList<TAnketaRegDoc> TfrmOLAnketa::RegDocs()
{
    QList<TAnketaRegDoc> docs;
    TDataSet* rows = frmPersonRegDocs->ds()->DataSet();
    if (!rows || !rows->Active())
        return docs;
    const auto text = [rows](const char* field) {
        const TField* found = rows->FindField(QLatin1String(field));
        return found ? found->AsString().trimmed() : QString();
    };
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TField* date = rows->FindField(QStringLiteral("doc_date"));
        // A missing or null date becomes an empty text.
        const QString dateText =
            date && !date->IsNull() ? date->AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
        docs.append({text("doc_type"), text("doc_num"), text("org"), dateText, IsLegalEntityDocType(text("doc_type"))});
        // The walk stops at the first document of a legal entity's type.
        if (docs.last().legalEntityType)
            break;
    }
    return docs;
}

// Rewrites add_info from the client code, name, kind and documents, but only in a writable transit
// document of a version above pvFCDR_12_02. It writes to the row, so SyntaxCheck runs it before
// the checks that read the row.
void TfrmOLAnketa::RefreshAddInfo()
{
    TParamStore* params = GetOpenDocParam().GetParamStore();
    if (!params || params->GetPBNB(QStringLiteral("ReadOnly")) || params->GetPBNS(QStringLiteral("DocType")) != kTransit
        || FDocPartadVersion <= pvFCDR_12_02)
        return;
    TDataSet* row = ds()->DataSet();
    if (!row || !row->Active() || row->IsEmpty())
        return;
    const QString text = AnketaAddInfoText(RowText("sh_dtl_code"), row->FieldByName(QStringLiteral("name")).AsString(),
                                           RowText("individual_or_entity"), RowText("individual_type"), RegDocs());
    // An empty result never wipes a stored text, and an equal one doesn't put the row into editing
    // for nothing.
    if (text.isEmpty() || text == row->FieldByName(QStringLiteral("add_info")).AsString())
        return;
    row->Edit();
    row->FieldByName(QStringLiteral("add_info")).SetAsString(text);
    row->Post();
}

// In each combination the call stands to the left of && result, so it runs even after an earlier
// failure and one pass covers all the parts. With the order turned round, the first failure would
// skip the rest.
bool TfrmOLAnketa::SyntaxCheck()
{
    RefreshAddInfo();
    bool result = TFrameBaseTypeF::SyntaxCheck();
    // Visibility is asked relative to this frame, so the right block is checked even while the
    // frame itself is not on screen. With neither kind set no block is checked.
    if (frmFiz->isVisibleTo(this))
        result = frmFiz->SyntaxCheck() && result;
    else if (frmUr->isVisibleTo(this))
        result = frmUr->SyntaxCheck() && result;
    const QString entity = RowText("individual_or_entity");
    const QString taxStatus = RowText("tax_status_code");
    // The documents list must know the person's document type and whether an OGRN is expected
    // before its own check runs below. The OGRN check is switched on only when the entity and tax
    // status together give ptJuryRes, and is switched off again for others.
    frmPersonRegDocs->SetRegDocType(OwnerListRegDocType(OwnerListPersonKind(entity, RowText("individual_type"))));
    frmPersonRegDocs->SetCheckForOGRN(TXMLOrder62FormatCheck::GetPersonType(entity, taxStatus) == TPersonType::ptJuryRes);
    result = frmPhones->SyntaxCheck() && result;
    result = frmPersonRegDocs->SyntaxCheck() && result;
    result = frmShareholderDtls->SyntaxCheck() && result;
    for (const TAnketaError& error : ResidencyErrors(entity, taxStatus, RowText("nationality"), RowText("country"),
                                                     RowText("nonresident_type"))) {
        // A nationality error points at the natural person's block, and errors of other fields
        // point at the registration country.
        QWidget* control = error.field == QLatin1String("nationality") ? static_cast<QWidget*>(frmFiz->mmNationality)
                                                                         : static_cast<QWidget*>(edCountry);
        OrderSyntaxChecker().AddErrorInList(etError, error.text, -1, control);
        result = false;
    }
    return result;
}

// Disables the data sources of this frame, both blocks, the documents and the phones.
// FinishSytaxCheck enables the same five, so the two calls belong together and their lists must be
// changed together.
void TfrmOLAnketa::PrepareToSytaxCheck()
{
    for (TFrameBaseTypeF* frame : {static_cast<TFrameBaseTypeF*>(this), static_cast<TFrameBaseTypeF*>(frmFiz),
                                   static_cast<TFrameBaseTypeF*>(frmUr), static_cast<TFrameBaseTypeF*>(frmPersonRegDocs),
                                   static_cast<TFrameBaseTypeF*>(frmPhones)})
        frame->ds()->SetEnabled(false);
}

void TfrmOLAnketa::FinishSytaxCheck()
{
    for (TFrameBaseTypeF* frame : {static_cast<TFrameBaseTypeF*>(this), static_cast<TFrameBaseTypeF*>(frmFiz),
                                   static_cast<TFrameBaseTypeF*>(frmUr), static_cast<TFrameBaseTypeF*>(frmPersonRegDocs),
                                   static_cast<TFrameBaseTypeF*>(frmPhones)})
        frame->ds()->SetEnabled(true);
}

// Stores the chosen kind after asking, where needed, about the documents that don't go with it.
// Refusing leaves both the row and the documents as they were.
void TfrmOLAnketa::frmFizIndividualTypeComboBoxChange(const QString& code)
{
    TDataSet* row = ds()->DataSet();
    if (!row || !row->Active() || row->IsEmpty())
        return;
    const QString stored = RowText("individual_type");
    // Choosing the stored kind again ends here, before any query or question.
    if (code == stored)
        return;
    TDataSet* docs = frmPersonRegDocs->ds()->DataSet();
    // Only bookmarks are gathered during the walk; deletion waits for the user's answer and
    // doesn't disturb the loop. For codes other than INDV the list stays empty.
    QList<TBookmark> legalDocs;
    if (code == QLatin1String("INDV") && docs && docs->Active())
        for (docs->First(); !docs->Eof(); docs->Next())
            if (IsLegalEntityDocType(docs->FieldByName(QStringLiteral("doc_type")).AsString().trimmed()))
                legalDocs << docs->GetBookmark();
    if (IndividualTypeChangeNeedsQuestion(stored, code, !legalDocs.isEmpty())) {
        if (!AskYesNo(QStringLiteral("Изменение типа физического лица приведет к удалению всех свидетельств о "
                                     "регистрации, лицензий и т.п.\r\nИзменить тип физического лица?"),
                      frmFiz->IndividualTypeComboBox)) {
            // The list already shows the refused choice, so it is set back to the row's value.
            frmFiz->RefreshIndividualType();
            return;
        }
        // A null docs leaves legalDocs empty, so the loop body never runs without a data set.
        for (TBookmark doc : legalDocs) {
            docs->GotoBookmark(doc);
            docs->Delete();
        }
    }
    // The new kind is written after the deletions, so the row isn't in editing while documents are
    // being removed.
    row->Edit();
    row->FieldByName(QStringLiteral("individual_type")).SetAsString(code);
    row->Post();
}
