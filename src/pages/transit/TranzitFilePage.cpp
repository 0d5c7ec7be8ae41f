/*
 * Runs the page that edits a transit document's header together with its attached files.
 * OpenBodyOrder reads the document, works out its type and sets up the controls from it; control
 * events then come through TTranzitFilePageEvents to the page's handlers. Header edits go to the
 * body row and to a second dataset over the documents row, files go to TTranzitFileList, and
 * UpdateEdit writes all three. Values other pages need are published in DocParamStore, on opening,
 * on changes and on leaving the page. Most decisions by document type are asked of
 * TTranzitFilePageRules, while this code gathers the facts and applies the answers.
 */
#include "pages/transit/TranzitFilePage.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "core/data/DU.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/TranzitLookups.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/FileDialogs.h"
#include "documents/transit/TranzitRecipients.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/TranzitFileAdding.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFileTable.h"
#include "pages/transit/TrztFileInfoFrame.h"
#include "xml/GarbageFileList.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <type_traits>

namespace {

const QString kUntypedRefused = QStringLiteral("Отправка нетипизированных документов подразделениям КВБ отключена");
const QString kAddFilterIndex = QStringLiteral("TRZT_FILE_ADD_FLT_IDX");

// The value is trimmed and its case ignored, so "y " counts as yes; an empty value counts as no.
bool Yes(const TField& field)
{
    return field.AsString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

// Reads the text of either kind of edit. A null pointer or a control of another kind gives an
// empty string, which the caller sees as not filled in.
QString Text_TranzitFilePage(QWidget* control)
{
    if (auto* line = dynamic_cast<QLineEdit*>(control))
        return line->text().trimmed();
    if (auto* code = dynamic_cast<TCodeEdit*>(control))
        return code->Text().trimmed();
    return QString();
}

class TTranzitFilePageEvents final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked, so these rules may be attached only to a TfrmTranzitFilePage.
        auto& page = static_cast<TfrmTranzitFilePage&>(described);
        // Filling the controls while the body opens must not run the handlers, or they would write
        // back to the row being loaded.
        if (page.OpeningBody())
            return;
        // Choosing a code and leaving the edit both lead to the same handler, which is told which
        // of the two happened.
        if (control == QLatin1String("ed_deposit_c")
            && (event == TControlEvent::CodeChosen || event == TControlEvent::Left))
            page.RecipientChanged(event == TControlEvent::CodeChosen);
        else if ((control == QLatin1String("IsinCodeEdit") || control == QLatin1String("ListDateEdit"))
                 && (event == TControlEvent::Changed || event == TControlEvent::Left))
            page.VotingPartsChanged();
        else if (control == QLatin1String("SendToEDO") && event == TControlEvent::Clicked)
            page.SendToEDOChanged();
        else if (control == QLatin1String("cbClosedEnvelope") && event == TControlEvent::Clicked)
            page.ClosedEnvelopeToggled();
        else if ((control == QLatin1String("cbTransferAgentContract") && event == TControlEvent::Clicked)
                 || (control == QLatin1String("ed_createdate") && event == TControlEvent::Left))
            page.PublishHeader();
    }
};

} // namespace

const IPageRules& TranzitFilePageEvents()
{
    // One shared object serves every page, which works because the rules hold no state; whatever
    // changes is kept in the page passed to ControlEvent.
    static const TTranzitFilePageEvents rules;
    return rules;
}

TfrmTranzitFilePage::TfrmTranzitFilePage(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FDocuments(std::make_unique<TKVBBatchQuery>())
    , FFiles(std::make_unique<TTranzitFileList>())
{
    // The control's class is deduced from the member pointer, so each line below needs only the
    // member and its name in the page description. Frames and buttons used right after this must
    // be found, as they are dereferenced without a test.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(cbTransferAgentContract, "cbTransferAgentContract");
    find(ed_createdate, "ed_createdate");
    find(ed_deposit_c, "ed_deposit_c");
    find(ed_contr_d_id, "ed_contr_d_id");
    find(ed_contrag_c, "ed_contrag_c");
    find(ed_ORDER_T_ID, "ed_ORDER_T_ID");
    find(SendToEDO, "SendToEDO");
    find(edMaxDelivTime, "edMaxDelivTime");
    find(cbSaveNrd, "cbSaveNrd");
    find(cbClosedEnvelope, "cbClosedEnvelope");
    find(cbValidateOnCheck, "cbValidateOnCheck");
    find(cbPARTADVersion, "cbPARTADVersion");
    find(IsinCodeEdit, "IsinCodeEdit");
    find(ListDateEdit, "ListDateEdit");
    find(edCurrRegNum, "edCurrRegNum");
    find(frmFiles, "frmFiles");
    find(frmKVB, "frmKVB");
    find(frmRecipient, "frmRecipient");
    connect(frmFiles->btAddFile, &QPushButton::clicked, this, [this] { AddFiles(); });
    connect(frmFiles->btDelFile, &QPushButton::clicked, this, [this] { RemoveSelectedFiles(); });
    connect(frmFiles->btOpenFile, &QPushButton::clicked, this, [this] { OpenSelectedFile(); });
    connect(frmFiles, &TTranzitFileTable::RowActivated, this, [this] { OpenSelectedFile(); });
    connect(frmFiles->btSaveFile, &QPushButton::clicked, this, [this] { SaveSelectedFiles(); });
    connect(frmFiles->btSaveAllFiles, &QPushButton::clicked, this, [this] { SaveAllFiles(); });
    connect(frmFiles, &TTranzitFileTable::SelectionChanged, this, [this] { EnableFileButtons(); });
}

TfrmTranzitFilePage::~TfrmTranzitFilePage()
{
    // Unhooking comes before the data is closed, while the page's own members still exist.
    Unhook();
    // A destructor must not let an exception out, since that would end the program.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

bool TfrmTranzitFilePage::Editable() const
{
    // Three conditions have to hold: the order is not read-only, its dataset is open, and that
    // dataset was not opened with a read-only lock. The handlers that write to the body test this
    // first.
    return !OrderReadOnly() && tblOrder().Active() && tblOrder().LockType() != ltReadOnly;
}

int TfrmTranzitFilePage::TranzitDocId() const
{
    // A closed or empty body gives 0, so callers need not test the dataset themselves.
    return tblOrder().Active() && !tblOrder().IsEmpty() ? tblOrder().FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger()
                                                         : 0;
}

bool TfrmTranzitFilePage::HasRegisterPage() const
{
    // Without a list of body views the answer is no. Either of the two register pages is enough.
    return BodyList
           && (BodyList->ViewExists(QStringLiteral("pg_RegisterOfShareholders"))
               || BodyList->ViewExists(QStringLiteral("pg_RegisterOfShareholders2")));
}

QString TfrmTranzitFilePage::SetSqlOrder()
{
    // Only the current version is selected, so the page edits one row even when the document has
    // earlier versions.
    return QStringLiteral("select * from tranzit_docs where is_current = 'Y' and doc_id = %1").arg(DocID);
}

void TfrmTranzitFilePage::OpenBodyOrder(int ADocID)
{
    // While this flag is set, leaving the recipient edit does not recompute the envelope and
    // ClosedEnvelopeToggled does nothing, so the stored choice survives opening. It is cleared at
    // the very end.
    FInSetEnvelop = true;
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    const bool readOnly = OrderReadOnly();

    // The number and date are the documents row's.
    TKVBBatchQuery& documents = *FDocuments;
    documents.Close();
    documents.SetConnection(ThreadDU().prior());
    documents.SetSQLText(QStringLiteral("select * from documents where doc_id = :doc_id"));
    documents.ParamByName(QStringLiteral("doc_id")).Value = ADocID;
    // With batch locking the edits stay in the dataset until UpdateEdit sends them with
    // UpdateBatch or CancelEdit drops them.
    documents.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    documents.Open();
    // The row is put into edit state at once, which is why IsModified cannot go by the state
    // alone.
    if (!readOnly)
        documents.Edit();
    ed_contr_d_id->SetDataSource(&documents, QStringLiteral("doc_num"));
    ed_createdate->SetDataSource(&documents, QStringLiteral("doc_date"));
    SendToEDO->setEnabled(!readOnly);

    // The descriptor of the current version gives the order type, and most of what follows depends
    // on it. If there is no row the type stays empty and the descriptor id is 0.
    const std::unique_ptr<TKVBQuery> type = OpenParamQuery(
        QStringLiteral("select od.order_type_id, od.isactive, od.order_desc_id from tranzit_docs o "
                       "join order_descriptors od on od.order_desc_id = o.order_desc_id "
                       "where o.doc_id = :P0 and o.is_current = 'Y'"),
        {ADocID}, {ftInteger});
    FOrderType = type->Eof() ? QString() : type->FBNS(QStringLiteral("order_type_id")).trimmed();
    FOrderDescId = type->Eof() ? 0 : type->FBNI(QStringLiteral("order_desc_id"));
    FDocType = TTranzitFilePageRules::DocTypeOf(FOrderType);
    FSchemaType = GetTranzitSchemaType(ADocID);
    ed_ORDER_T_ID->setText(FOrderType);
    const QString status = documents.IsEmpty() ? QString() : documents.FieldByName(QStringLiteral("doc_status")).AsString().trimmed();
    const QString subject = tblOrder().IsEmpty() ? QString() : tblOrder().FieldByName(QStringLiteral("subject")).AsString();
    // The voting mode needs all three: an untyped document, a subject in the voting form, and the
    // status EDIT. The same document in another status shows its subject as plain text.
    FIsStndVotingDoc = FDocType == tdtSTND && TTranzitFilePageRules::IsVotingSubject(subject)
                       && status.compare(QLatin1String("EDIT"), Qt::CaseInsensitive) == 0;
    // The store is optional, so each use of it on this page is guarded. What is put here is what
    // other pages can read about the document before this one is left.
    if (DocParamStore) {
        DocParamStore->SetPBNS(QStringLiteral("TranzitType"), FOrderType);
        DocParamStore->SetPBNS(QStringLiteral("SchemaType"), FSchemaType);
        DocParamStore->SetPBNS(QStringLiteral("Version"), GetDocXmlVersion(ADocID));
        DocParamStore->SetPBNB(QStringLiteral("RubleAgr"),
                               FOrderType == QLatin1String("2SELL4RU") || FOrderType == QLatin1String("2SELL_RU"));
        if (!documents.IsEmpty()) {
            DocParamStore->SetPBND(QStringLiteral("DocDate"), documents.FieldByName(QStringLiteral("doc_date")).AsDateTime().date());
            DocParamStore->SetPBNS(QStringLiteral("DocNum"), documents.FieldByName(QStringLiteral("doc_num")).AsString());
        }
        DocParamStore->SetPBNI(QStringLiteral("TranzitDocId"), TranzitDocId());
    }

    // The files.
    const bool showsFiles = TTranzitFilePageRules::ShowsFiles(FDocType, FOrderType);
    frmFiles->setVisible(showsFiles);
    cbValidateOnCheck->setVisible(showsFiles);
    // The status decides here too: whether the document was received is passed to the rule that
    // picks between its own files and those of its version.
    FFiles->Load(ADocID, TTranzitFilePageRules::OwnFilesOnly(FDocType, FOrderType,
                                                             status.compare(QLatin1String("RECEIVED"), Qt::CaseInsensitive) == 0));
    frmFiles->Show(FFiles->Entries());

    // The recipients offered.
    ed_deposit_c->SetBoundLookup(TTranzitFilePageRules::RecipientLookupSql(FDocType, TTAUtils::GetIdentCodeCategory(FOrderType),
                                                                          FIsStndVotingDoc, UntypedToDepositoryAllowed()),
                                 {});

    // The delivery frames.
    frmKVB->SetTranzitDocId(TranzitDocId(), ctKVB);
    frmKVB->SetDataSet(&tblOrder());
    frmKVB->AfterShow();
    frmRecipient->SetTranzitDocId(TranzitDocId(), ctRecepient);
    frmRecipient->SetDataSet(&tblOrder());
    frmRecipient->AfterShow();

    const QDate today = Clock::now().date();
    const QDate maxTime = tblOrder().IsEmpty() ? QDate() : tblOrder().FieldByName(QStringLiteral("MAX_DELIVERY_TIME")).AsDateTime().date();
    // The edit turns red when the delivery term has passed; otherwise the style is reset, so the
    // colour of a document opened earlier does not stay.
    edMaxDelivTime->setStyleSheet(TTranzitFilePageRules::DeliveryTimePast(maxTime, today)
                                      ? QStringLiteral("color: red;")
                                      : QString());

    // Subject and comment, or the registration number of currency control.
    const bool currency = !tblOrder().IsEmpty() && Yes(tblOrder().FieldByName(QStringLiteral("currency_control")));
    Control(QStringLiteral("pnSubject"))->setVisible(!currency);
    Control(QStringLiteral("pnRegNum"))->setVisible(currency);
    if (currency) {
        edCurrRegNum->setText(subject);
        // A document that others are linked to keeps its registration number closed. SetChecks
        // reads this flag, so it has to be set before the call below.
        const bool linked =
            GetParamValue(QStringLiteral("select count(*) from doc_doc where doc2_id = :P0"), {ADocID}).toInt() > 0;
        FRegNumLinked = linked;
    }

    FillVersions();
    Control(QStringLiteral("pnDocCode"))->setVisible(FSchemaType.trimmed().compare(QLatin1String("PARTAD_RCI"), Qt::CaseInsensitive) == 0);

    // The default subject is only given to an extract that has none and can be edited; a subject
    // already entered is kept.
    if (FDocType == tdtFKExtract && subject.trimmed().isEmpty() && Editable())
        tblOrder().FieldByName(QStringLiteral("subject")).SetAsString(
            QStringLiteral("Выписка по депозитным счетам Федерального казначейства"));

    Control(QStringLiteral("pnVoting"))->setVisible(FIsStndVotingDoc);
    if (FIsStndVotingDoc) {
        QString isin;
        QDate listDate;
        // The ISIN and the date are not stored separately: they are taken out of the subject here,
        // and VotingPartsChanged puts them together again.
        TTranzitFilePageRules::ParseVotingSubject(subject, isin, listDate);
        IsinCodeEdit->setText(isin);
        ListDateEdit->SetDate(listDate);
    }
    // An empty MAIL_TYPE is how the row records sending through EDO, so the box is derived from
    // it. UpdateEdit does the reverse.
    if (!tblOrder().IsEmpty())
        SendToEDO->setChecked(tblOrder().FieldByName(QStringLiteral("MAIL_TYPE")).IsNull());
    // Called directly, because the box was set by code and the mail edits still have to follow it.
    SendToEDOChanged();
    SetChecks();
    PublishHeader();
    EnableFileButtons();
    // The steps above may have marked the page as modified, so the mark is cleared after them;
    // otherwise a document just opened would look edited.
    Modified = false;
    FInSetEnvelop = false;
}

void TfrmTranzitFilePage::FillVersions()
{
    // Kept in a field because StoreVersion and OnPageExit must do nothing about versions for the
    // order types that have none. For these the list also stays empty.
    FUsePartadVersion = TTranzitFilePageRules::UsesVersions(FOrderType);
    Control(QStringLiteral("pnVersion"))->setVisible(FUsePartadVersion);
    cbPARTADVersion->clear();
    if (!FUsePartadVersion)
        return;
    QStringList versions;
    GetSchemaVersions(FOrderType, versions, FSchemaType, false);
    cbPARTADVersion->addItems(versions);
    // A stored version id is turned into the schema's version text. Without one, that is with 0,
    // the default for the schema type is offered but not written to the row here.
    const int versionId = tblOrder().IsEmpty() ? 0 : tblOrder().FieldByName(QStringLiteral("doc_version_id")).AsInteger();
    const QString version = versionId > 0
                                ? GetParamValue(QStringLiteral("select xs.version from doc_versions dv join xml_schemas xs "
                                                               "on xs.xml_schema_id = dv.xml_schema_id where dv.doc_version_id = :P0"),
                                                {versionId})
                                      .toString()
                                      .trimmed()
                                : TTranzitFilePageRules::DefaultVersion(FSchemaType);
    // A version missing from the list gives index -1, which leaves the box with nothing selected
    // instead of a wrong version.
    cbPARTADVersion->setCurrentIndex(cbPARTADVersion->findText(version));
    cbPARTADVersion->setEnabled(Editable());
}

void TfrmTranzitFilePage::PublishHeader()
{
    if (!DocParamStore)
        return;
    // The values are read from the controls and not from the row, so other pages see what is on
    // the screen even before it is saved.
    TTranzitHeaderValues values;
    values.transferAgentContract = cbTransferAgentContract->isChecked();
    values.createDate = ed_createdate->Date();
    values.recipient = ed_deposit_c->Text().trimmed();
    PublishTranzitHeader(*DocParamStore, values);
}

void TfrmTranzitFilePage::SendToEDOChanged()
{
    // Sending through EDO excludes the mail type and address, so both are closed while the box is
    // checked. They open again only if the document is editable.
    const bool edo = SendToEDO->isChecked();
    Control(QStringLiteral("Mail_type"))->setEnabled(!edo && Editable());
    Control(QStringLiteral("Mail_Address"))->setEnabled(!edo && Editable());
    if (!OpeningBody())
        Modified = true;
}

// Either refuses the recipient or recomputes the envelope for it, and publishes the header in both
// cases, so that other pages do not keep the former code.
void TfrmTranzitFilePage::RecipientChanged(bool chosen)
{
    const QString recipient = ed_deposit_c->Text().trimmed();
    if (FDocType == tdtSTND && !UntypedToDepositoryAllowed() && IsDepositoryUnitCode(recipient, true)) {
        if (IMessageService* messages = GetMessageService())
            messages->ShowMessage(TMessageKind::Error, QStringLiteral("ВНИМАНИЕ!"), kUntypedRefused, MB_ICONSTOP, nullptr);
        // Both the edit and the column are emptied; clearing only the edit would leave the refused
        // code in the row.
        ed_deposit_c->SetText(QString());
        if (Editable())
            tblOrder().FieldByName(QStringLiteral("RECIPIENT_CODE")).SetValue(QVariant());
    } else if (chosen || !FInSetEnvelop) {
        // A code picked from the list recomputes the envelope at any time; merely leaving the edit
        // does so only outside opening.
        SetEnvelope();
    }
    PublishHeader();
}

void TfrmTranzitFilePage::SetEnvelope()
{
    // Unlike ClosedEnvelopeToggled, this does not start an edit: if the row is not being edited
    // already, the envelope stays as it is.
    if (!Editable() || (tblOrder().State() != dsEdit && tblOrder().State() != dsInsert))
        return;
    // An empty answer means there is no prescribed envelope for this pair of order type and
    // recipient, and the present choice is kept.
    const QString encrypted = TTranzitFilePageRules::EncryptedOf(GetEnvelopeType(FOrderType, ed_deposit_c->Text().trimmed()));
    if (!encrypted.isEmpty())
        tblOrder().FieldByName(QStringLiteral("ENCRYPTED")).SetAsString(encrypted);
}

void TfrmTranzitFilePage::ClosedEnvelopeToggled()
{
    if (!Editable() || FInSetEnvelop)
        return;
    // The rule weighs the envelope set for the order type, the one set for the recipient, the
    // transfer agent mark and the new state of the box. It answers with nothing to say, a message,
    // or a question.
    const TTranzitFilePageRules::TEnvelopeToggle answer = TTranzitFilePageRules::EnvelopeToggle(
        GetTedicEnvelope(FOrderType), GetContragentEnvelope(ed_deposit_c->Text().trimmed()),
        cbTransferAgentContract->isChecked(), cbClosedEnvelope->isChecked());
    using Kind = TTranzitFilePageRules::TEnvelopeToggleKind;
    if (answer.kind == Kind::None)
        return;
    // After a message the click is always undone. After a question it is undone only on "no",
    // since "yes" returns here and keeps what was clicked.
    if (answer.kind == Kind::Told)
        MsgBox(answer.text, nullptr, MB_OK | MB_ICONINFORMATION);
    else if (MsgYesNo(answer.text))
        return;
    TKVBBatchQuery& body = tblOrder();
    if (body.State() != dsEdit && body.State() != dsInsert)
        body.Edit();
    body.FieldByName(QStringLiteral("ENCRYPTED")).SetAsString(answer.closedIfRefused ? QStringLiteral("Y") : QStringLiteral("N"));
    // The box wrote its own click: it shows the value put back.
    cbClosedEnvelope->setChecked(answer.closedIfRefused);
}

void TfrmTranzitFilePage::VotingPartsChanged()
{
    // The subject is rebuilt from both parts on each change, so the row holds the current text
    // even while one of them is still unfinished; SyntaxCheck demands both.
    if (!FIsStndVotingDoc || !Editable())
        return;
    tblOrder().FieldByName(QStringLiteral("subject"))
        .SetAsString(TTranzitFilePageRules::VotingSubject(IsinCodeEdit->text(), ListDateEdit->Date()));
}

// --- files ---

void TfrmTranzitFilePage::EnableFileButtons()
{
    // Called after whatever changes the list, the selection or the right to edit. Adding and
    // deleting need an editable document, while opening and saving files work in a read-only one
    // too.
    const bool editable = Editable();
    const bool empty = FFiles->Entries().empty();
    const std::size_t selected = frmFiles->Selected().size();
    frmFiles->btAddFile->setEnabled(editable
                                    && TTranzitFilePageRules::CanAddFile(FDocType, FOrderType, FIsStndVotingDoc, empty));
    frmFiles->btDelFile->setEnabled(editable && !empty && selected > 0);
    // Opening takes exactly one file, saving takes one or more.
    frmFiles->btOpenFile->setEnabled(selected == 1);
    frmFiles->btSaveFile->setEnabled(selected > 0);
    frmFiles->btSaveAllFiles->setEnabled(!empty);
    // Tells the register page whether the header holds files; OnPageEnter reads the matching
    // answer that comes from the other side.
    if (DocParamStore)
        DocParamStore->SetPBNB(TranzitRegisterParam::HeaderHoldsFiles, !empty);
}

QString TfrmTranzitFilePage::AddFilesFilter() const
{
    return TTranzitFilePageRules::AddFilter();
}

void TfrmTranzitFilePage::AddFiles()
{
    TZELTParamStore* params = ParamStore();
    // The remembered filter is adjusted for voting documents before the dialog opens and is stored
    // again after it.
    int filterIndex = TTranzitFilePageRules::AddFilterIndex(params->GetPBNID(kAddFilterIndex, 0), FIsStndVotingDoc);
    const QStringList chosen = FileDialogs().OpenFilesWithFilter(AddFilesFilter(),
                                                                 params->GetPBNS(QStringLiteral("LastDir")), true, filterIndex);
    if (chosen.isEmpty())
        return;
    // The page is closed to input while files are processed, because AddFile can ask questions and
    // the list must not change under it.
    setEnabled(false);
    for (const QString& path : chosen) {
        try {
            AddFile(path);
        } catch (const Exception& error) {
            // Each file is added on its own: the rest are still offered.
            MsgBox(error.message(), nullptr, MB_OK | MB_ICONSTOP);
        }
    }
    setEnabled(true);
    // The folder of the first file is remembered even if the files were refused, so the next
    // dialog opens where the user was looking.
    params->SetPBNS(QStringLiteral("LastDir"), QFileInfo(chosen.first()).absolutePath());
    params->SetPBNI(kAddFilterIndex, filterIndex);
    frmFiles->Show(FFiles->Entries());
    EnableFileButtons();
}

// Checks one file by the document's type and hands it to the list. It returns false when the user
// declines a question and raises an exception when the file is refused, which AddFiles shows as a
// message.
bool TfrmTranzitFilePage::AddFile(const QString& path)
{
    const QString chosenName = QFileInfo(path).fileName();
    const QString stored = TTranzitFilePageRules::StoredFileName(chosenName);
    // The user is told when the rule changes the name's ending. The check for duplicates below
    // therefore works with the changed name.
    if (stored != chosenName)
        MsgBox(QStringLiteral("В файле типа \"%1\" в \"Талве\" принято сохранять подпись, поэтому\rдля корректной "
                              "пересылки файла получателю, тип изменяется на \"%2\".")
                   .arg(QStringLiteral(".SGN"), QStringLiteral(".~SGN")),
               nullptr, MB_OK | MB_ICONWARNING);
    // The list makes the same test, but for a FATCA form it is given the archive, which is not
    // empty even when the form is. The test here looks at the chosen file itself.
    const QFileInfo source(path);
    if (source.exists() && source.size() == 0)
        throw Exception(QStringLiteral("Невозможно добавить файл нулевой длины"));
    const QString name = TTranzitFilePageRules::FreeFileName(stored, FFiles->Names());
    // A differing name means the list already has this one. The free name is used only with the
    // user's consent, otherwise the file is skipped.
    if (name != stored
        && !MsgYesNo(QStringLiteral("Список файлов уже содержит файл «%1».\rДобавление файлов с одинаковыми именами не "
                                    "допускается\rВключить данный файл в список под именем «%2»?")
                         .arg(stored, name)))
        return false;
    QString body = path;
    // The folder lasts until the method returns. The list takes its own copy before that, so the
    // archive may vanish with it.
    QTemporaryDir zipped(StoreTempDir() + QStringLiteral("fatca-XXXXXX"));
    switch (FDocType) {
    case tdtSTND:
        break;
    case tdtRegister:
        if (!CheckRegisterFile(path))
            return false;
        break;
    case tdtTranzit:
        // A document of this kind takes files for one order type only; any other is refused by
        // name.
        if (FOrderType != QLatin1String("5RESTR20"))
            throw Exception(QStringLiteral("Неподходящий тип транзитного документа \"%1\"").arg(FOrderType));
        break;
    case tdtFKExtract:
        // Nothing is returned to test: an exception raised by the validation leaves the method
        // before the file reaches the list.
        ValidateXMLFileAgainstSchema(path, TDocumentDescId{dtTranzit, false, FOrderDescId});
        break;
    case tdtFATCA:
        // A name that is no questionnaire's archive at all is refused with the mask as well.
        if (!CheckFATCAFileName(name, true))
            throw Exception(QStringLiteral("Имя файла \"%1\" не соответствует маске \"*FATCA_DD_MM_GGGG_HH_MM.zip\"").arg(name));
        // The form travels zipped under its own name.
        body = zipped.filePath(name);
        // The archive is first written with an extra ".zip" and then renamed, so a name ending in
        // ".zip" briefly ends in ".zip.zip" and gets back the exact name checked above.
        ZipFile(path, body + QStringLiteral(".zip"));
        QFile::rename(body + QStringLiteral(".zip"), body);
        break;
    }
    FFiles->Add(body, name, TTranzitFilePageRules::FileType(FDocType));
    return true;
}

// A wrong file raises an exception with its text; false means only that the user did not want the
// document's version changed.
bool TfrmTranzitFilePage::CheckRegisterFile(const QString& path)
{
    QStringList active;
    GetActiveSchemaVersions(FOrderType, active);
    const TRegisterFileCheck check = CheckRegisterFileOf(path, FOrderType, active);
    if (!check.error.isEmpty())
        throw Exception(check.error);
    const QString chosen = cbPARTADVersion->currentText();
    // With no version selected there is nothing to compare, so the file is taken without a
    // question.
    if (!chosen.isEmpty() && check.version != chosen) {
        if (!MsgYesNo(QStringLiteral("Версия ПАРТАД выбранного файла \"%1\" отличается от указанной в распоряжении "
                                     "\"%2\".\rПродолжить добавление файла (будет установлена версия ПАРТАД \"%1\")")
                          .arg(check.version, chosen)))
            return false;
        // The box must be set first, because StoreVersion reads the version from it.
        cbPARTADVersion->setCurrentIndex(cbPARTADVersion->findText(check.version));
        StoreVersion();
    }
    return true;
}

void TfrmTranzitFilePage::StoreVersion()
{
    // Nothing is written for order types without versions, for a document that cannot be edited,
    // or with no version selected, so an empty box does not erase the stored id.
    if (!FUsePartadVersion || !Editable() || cbPARTADVersion->currentText().isEmpty())
        return;
    // The row keeps an id and not the text, so the version is looked up together with the order's
    // descriptor.
    tblOrder().FieldByName(QStringLiteral("doc_version_id"))
        .SetAsInteger(GetDocVersionIdByVersion(FOrderDescId, cbPARTADVersion->currentText()));
}

void TfrmTranzitFilePage::RemoveSelectedFiles()
{
    const std::vector<int> rows = frmFiles->Selected();
    if (rows.empty() || !MsgYesNo(QStringLiteral("Удалить выбранные файлы?")))
        return;
    // Rows are removed from the last to the first, which relies on their ascending order. With
    // rows 1 and 3, removing 1 first would move the other file to row 2 and the wrong one would
    // go.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        FFiles->Remove(*row);
    frmFiles->Show(FFiles->Entries());
    EnableFileButtons();
}

// Writes a file of the list to a path whichever state it is in: an unsaved one is copied from its
// temporary copy, a stored one is fetched from the database. Only a stored file can have a
// signature written beside it.
void TfrmTranzitFilePage::SaveFileTo(int row, const QString& path, bool withSign)
{
    const TTranzitFileEntry& entry = FFiles->Entries().at(row);
    if (entry.FileId <= 0) {
        // QFile::copy does not overwrite, so a file already at the path is removed first.
        QFile::remove(path);
        if (!QFile::copy(entry.Copy, path))
            throw Exception(QStringLiteral("Не удалось записать файл %1").arg(path));
        return;
    }
    SaveStoredFile(entry.FileId, path, true, false);
    // The signature is asked for only if the row has one, and goes next to the file with ".sgn"
    // added, so "a.xml" gets "a.xml.sgn".
    if (withSign
        && GetParamValue(QStringLiteral("select count(*) from files where file_id = :P0 and file_sign is not null"),
                         {entry.FileId})
                   .toInt()
               > 0)
        SaveStoredFile(entry.FileId, path + QStringLiteral(".sgn"), true, true);
}

void TfrmTranzitFilePage::OpenSelectedFile()
{
    const std::vector<int> rows = frmFiles->Selected();
    if (rows.size() != 1)
        return;
    // The viewer works on a copy that the callback fills, so changes made in it do not reach the
    // list. The signature is left out, as it is of no use for viewing.
    FOpened.Open(FFiles->Entries().at(rows.front()).Name, [&](const QString& copy) {
        SaveFileTo(rows.front(), copy, false);
        return true;
    });
}

void TfrmTranzitFilePage::SaveSelectedFiles()
{
    const std::vector<int> rows = frmFiles->Selected();
    if (rows.empty()) {
        MsgBox(QStringLiteral("Нет выбранных файлов. Для сохранения необходимо выбрать хотя бы один файл из списка"));
        return;
    }
    TZELTParamStore* params = ParamStore();
    const QString lastDir = params->GetPBNS(QStringLiteral("LastDir"));
    // One file gets a dialog where its name can be changed; several get a folder and are saved
    // under their names in the list.
    if (rows.size() == 1) {
        const QString name = FFiles->Entries().at(rows.front()).Name;
        const QString ext = QFileInfo(name).suffix();
        int filterIndex = 1;
        // The filter follows the file's own extension: "report.xml" gives "*.xml|*.xml|Все
        // файлы|*.*". A name without one gets only the filter for all files.
        const QString target = FileDialogs().SaveFile(
            name, ext.isEmpty() ? QStringLiteral("Все файлы|*.*") : QStringLiteral("*.%1|*.%1|Все файлы|*.*").arg(ext),
            ext, lastDir, filterIndex);
        if (target.isEmpty())
            return;
        SaveFileTo(rows.front(), target, true);
        // Adding files uses the same setting, so both dialogs open in the folder used last.
        params->SetPBNS(QStringLiteral("LastDir"), QFileInfo(target).absolutePath());
        return;
    }
    const QString folder = FileDialogs().SelectFolder(QStringLiteral("Сохранить выбранные файлы в папку"), lastDir);
    if (folder.isEmpty())
        return;
    for (int row : rows)
        SaveFileTo(row, QDir(folder).filePath(FFiles->Entries().at(row).Name), true);
    params->SetPBNS(QStringLiteral("LastDir"), folder);
}

void TfrmTranzitFilePage::SaveAllFiles()
{
    // All rows are selected in the table first and the ordinary saving does the rest, so the
    // selection stays on afterwards and a list of one file gets the single file dialog.
    std::vector<int> rows;
    for (int row = 0; row < int(FFiles->Entries().size()); ++row)
        rows.push_back(row);
    frmFiles->Select(rows);
    SaveSelectedFiles();
}

// --- saving and checking ---

void TfrmTranzitFilePage::UpdateEdit()
{
    // The body's columns are completed first, then the documents row, the files and the version
    // follow, and the base class comes after them so that it finds the body row complete.
    TKVBBatchQuery& body = tblOrder();
    if (Editable() && !body.IsEmpty()) {
        if (body.State() != dsEdit && body.State() != dsInsert)
            body.Edit();
        // MAIL_TYPE is emptied when EDO is checked, which is what OpenBodyOrder looks for when it
        // sets the box again.
        if (SendToEDO->isChecked() && !body.FieldByName(QStringLiteral("MAIL_TYPE")).AsString().trimmed().isEmpty())
            body.FieldByName(QStringLiteral("MAIL_TYPE")).SetValue(QVariant());
        TField& contragent = body.FieldByName(QStringLiteral("Contragent_code"));
        const QString recipient = body.FieldByName(QStringLiteral("RECIPIENT_CODE")).AsString();
        // The counterparty column repeats the recipient. It is written only if it differs, so an
        // unchanged row is not touched.
        if (contragent.AsString() != recipient)
            contragent.SetAsString(recipient);
        // isVisible is false while the page itself is not on the screen, so the panel is also
        // asked whether it would be visible within the page. Without that, saving from another
        // page would lose the number.
        if (edCurrRegNum->isVisible() || Control(QStringLiteral("pnRegNum"))->isVisibleTo(this))
            body.FieldByName(QStringLiteral("subject")).SetAsString(edCurrRegNum->text());
    }
    if (FDocuments->Active())
        FDocuments->UpdateBatch(arAll);
    // Whether new files are also registered for the version depends on the document's type. The id
    // of the version comes from the body row, so that must still be open.
    FFiles->Save(DocID, TranzitDocId(), TTranzitFilePageRules::FilesJoinVersion(FDocType));
    StoreVersion();
    TfrmDescribedPage::UpdateEdit();
    // The entries have received their ids by now, so the table is filled again from them.
    frmFiles->Show(FFiles->Entries());
}

void TfrmTranzitFilePage::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (FDocuments->Active())
        FDocuments->CancelBatch();
}

bool TfrmTranzitFilePage::IsModified()
{
    // The documents row is in edit state from the moment of opening, so the state counts only
    // together with Modified. Changes already posted to the batch are found by HasPendingChanges.
    const bool documents = FDocuments->Active()
                           && (FDocuments->HasPendingChanges()
                               || ((FDocuments->State() == dsEdit || FDocuments->State() == dsInsert) && FDocuments->Modified()));
    return TfrmDescribedPage::IsModified() || documents || FFiles->Modified();
}

void TfrmTranzitFilePage::SetChecks()
{
    // The base class goes first, because the calls below set some of the same controls their own
    // way.
    TfrmDescribedPage::SetChecks();
    // The edits bound to no body column are opened here (the described page
    // opens only those of its body); a read-only document leaves them so.
    const bool editable = !OrderReadOnly();
    SetControlEnabled(ed_contr_d_id, editable);
    SetControlEnabled(edCurrRegNum, editable && !FRegNumLinked);
    // Last, since for a voting document it closes controls that the steps before may have opened.
    SetVotingDocChecks();
}

void TfrmTranzitFilePage::SetVotingDocChecks()
{
    if (!FIsStndVotingDoc)
        return;
    const bool editable = !OrderReadOnly();
    SetControlEnabled(IsinCodeEdit, editable, true);
    SetControlEnabled(ListDateEdit, editable, true);
    // The subject is closed because it is composed from the ISIN and the date; typing into it
    // would be overwritten by the next change of either.
    for (QWidget* control : std::initializer_list<QWidget*>{cbSaveNrd, cbClosedEnvelope, cbTransferAgentContract,
                                                             edMaxDelivTime, Control(QStringLiteral("edSubject"))})
        control->setEnabled(false);
}

QString TfrmTranzitFilePage::TransferAgentRegistrar() const
{
    // The registrar depends on who the participant is, so the rule is given the own code, whether
    // it is a registrar's, and the recipient as now shown in the edit.
    const QString own = GetParamValue(QStringLiteral("select own_code from q_own_code"), {}).toString().trimmed();
    return TTranzitFilePageRules::TransferAgentRegistrar(own, TTAUtils::IsRegistrator(own), ed_deposit_c->Text());
}

void TfrmTranzitFilePage::Report(const TTranzitFilePageRules::TFinding& finding)
{
    // A finding names its control by text. The files frame is replaced by its table, so the error
    // points at the list itself.
    QWidget* control = finding.control == QLatin1String("frmFiles") ? frmFiles->grdPaymentReq : Control(finding.control);
    AddError(finding.text, control);
}

void TfrmTranzitFilePage::CheckFileAgainstSchema(bool validateRegister)
{
    // Validates the first file of the list through a temporary copy. The caller must make sure
    // that the list is not empty, as row 0 is taken without a test.
    const QString file = QDir(StoreTempDir()).filePath(QStringLiteral("doc.xml"));
    try {
        SaveFileTo(0, file, false);
        const int versionId = tblOrder().FieldByName(QStringLiteral("doc_version_id")).AsInteger();
        // The descriptor's flag goes with the kind of id: true with the document version's id for
        // a register, false with the order descriptor's id for an extract.
        ValidateXMLFileAgainstSchema(file, validateRegister ? TDocumentDescId{dtTranzit, true, versionId}
                                                            : TDocumentDescId{dtTranzit, false, FOrderDescId});
        // The register's issuer must be one the registrar lets the depository serve.
        if (validateRegister && cbTransferAgentContract->isChecked()) {
            TXMLDocHelper document;
            document.LoadFromFile(file, false);
            QString issuers;
            const QString registrar = TransferAgentRegistrar();
            if (!TTAUtils::CheckValidTAIssuer(registrar, document, issuers, ed_createdate->Date()))
                Report(TTranzitFilePageRules::IssuerRefused(issuers, registrar));
        }
    } catch (const Exception& error) {
        // Failing to write the file and failing validation both become an error on the table, so
        // the remaining checks of SyntaxCheck still run.
        AddError(error.message(), frmFiles->grdPaymentReq);
    }
    QFile::remove(file);
}

TErrorType TfrmTranzitFilePage::SyntaxCheck(int ADocID)
{
    // The checks do not stop at the first error: each adds its own, and the user gets them all at
    // once. The base class checks first.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    const QString recipient = ed_deposit_c->Text().trimmed();
    // 1. Untyped documents go to no unit of the depository while that is off.
    if (FDocType == tdtSTND && !UntypedToDepositoryAllowed() && IsDepositoryUnitCode(recipient, false)) {
        AddError(kUntypedRefused, ed_deposit_c);
        ed_deposit_c->SetText(QString());
    }
    const bool viaAgent = cbTransferAgentContract->isChecked();
    // 2, 3. The register or extract checked against its schema.
    const bool hasFile = !FFiles->Entries().empty();
    // A register is validated only if the user asked for it with the box, and an extract only
    // while its first file is unsaved, since a stored one was validated when it was added.
    if (FDocType == tdtRegister && cbValidateOnCheck->isChecked() && hasFile)
        CheckFileAgainstSchema(true);
    else if (FDocType == tdtFKExtract && hasFile && FFiles->Entries().front().FileId <= 0)
        CheckFileAgainstSchema(false);
    // 4. The document code where it is asked for.
    QWidget* docCode = Control(QStringLiteral("edDocCode"));
    // The panel is judged relative to the page, so the check also works while another page is in
    // front.
    if (Control(QStringLiteral("pnDocCode"))->isVisibleTo(this) && Text_TranzitFilePage(docCode).isEmpty())
        AddError(QStringLiteral("Поле \"Код документа\" должно быть заполнено"), docCode);
    // 5. Through the transfer agent.
    if (viaAgent) {
        // The facts are collected here and judged by the rule, which returns the findings to
        // report.
        TTranzitFilePageRules::TTransferAgentFacts facts;
        facts.registrar = TransferAgentRegistrar();
        facts.recipient = recipient;
        facts.orderType = FOrderType;
        // The operation is looked up only for a registrar known to the transfer agent; otherwise
        // it counts as not allowed.
        facts.registrarInTA = TTAUtils::CheckRegistratorInTA(facts.registrar);
        facts.operationAllowed =
            facts.registrarInTA && TTAUtils::CheckValidTaOperation(facts.registrar, FOrderType, ed_createdate->Date());
        facts.storeInKvb = cbSaveNrd->isChecked();
        facts.closedEnvelope = cbClosedEnvelope->isChecked();
        // One row of the type OPN for this recipient is enough to count its envelope as open.
        facts.recipientEnvelopeOpen = GetParamValue(QStringLiteral("select count(*) cnt from tranzit_contragents where "
                                                                   "person_code = :P0 and encrypted_type = 'OPN'"),
                                                    {recipient})
                                          .toInt()
                                      > 0;
        for (const TTranzitFilePageRules::TFinding& finding : TTranzitFilePageRules::TransferAgentFindings(facts))
            Report(finding);
    }
    // 6. The registration number: digits only.
    if (Control(QStringLiteral("pnRegNum"))->isVisibleTo(this) && !TTranzitFilePageRules::RegNumValid(edCurrRegNum->text()))
        AddError(QStringLiteral("Поле \"Рег.номер поручения\" может содержать только цифры"), edCurrRegNum);
    // The voting document's ISIN and list date are required.
    if (FIsStndVotingDoc) {
        if (IsinCodeEdit->text().trimmed().isEmpty())
            AddError(RequiredFieldMessage(QStringLiteral("ISIN")), IsinCodeEdit);
        if (!ListDateEdit->Date().isValid())
            AddError(RequiredFieldMessage(QStringLiteral("Дата составления списка лиц, имеющих право на участие в собрании")),
                     ListDateEdit);
    }
    // 7. Valid until no earlier than today.
    if (TTranzitFilePageRules::MaxDeliveryTimeRefused(edMaxDelivTime->Date(), Clock::now().date()))
        AddError(QStringLiteral("Дата окончания периода действия должна быть больше либо ровна дате формирования"),
                 edMaxDelivTime);
    // The result covers what the shared checker has collected, not just the errors added in this
    // method.
    return OrderSyntaxChecker().CheckResult();
}

bool TfrmTranzitFilePage::ValidCheck(QString& ErrorText)
{
    // The rule is also told whether the document has a register page, so the need for a file is
    // not judged by the list alone.
    if (TTranzitFilePageRules::NeedsAFile(FDocType, FFiles->Entries().empty(), HasRegisterPage())) {
        ErrorText = QStringLiteral("Документ должен содержать хотя бы один файл.");
        return false;
    }
    return true;
}

void TfrmTranzitFilePage::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    // The register page may have gained or lost rows since the last visit, so the table's state is
    // worked out on each entry. Without a store the register counts as empty.
    const bool registerHasRows =
        DocParamStore && DocParamStore->GetPBNB(TranzitRegisterParam::RegisterHasRows);
    frmFiles->setEnabled(TTranzitFilePageRules::FileTableEnabled(Editable(), FFiles->Entries().empty(),
                                                                 HasRegisterPage(), registerHasRows));
    EnableFileButtons();
}

void TfrmTranzitFilePage::OnPageExit()
{
    if (!DocParamStore)
        return;
    DocParamStore->SetPBNS(QStringLiteral("Initiator"), ed_contrag_c->Text().trimmed());
    DocParamStore->SetPBNS(QStringLiteral("Receiver"), ed_deposit_c->Text().trimmed());
    // For order types without versions the value published on opening is left alone, because the
    // box is empty then.
    if (FUsePartadVersion)
        DocParamStore->SetPBNS(QStringLiteral("Version"), cbPARTADVersion->currentText());
    PublishHeader();
}

void TfrmTranzitFilePage::CloseData()
{
    TfrmDescribedPage::CloseData();
    // The destructor calls this as well, so a dataset already closed has to be accepted.
    if (FDocuments && FDocuments->Active())
        FDocuments->Close();
    // The copies opened for viewing go with the document.
    FOpened.Close();
}
