/*
 * Edits one transit participant directly in the tables of a shared data object, to which the row's
 * controls and the two lists are bound. The certificates are handled differently: the tree is a
 * working copy of the row's certificates field. BuildCertTree fills it, the buttons change the
 * tree alone and raise FCertChange, and WriteCertTree puts it back into the row on OK. A state of
 * the three tables taken in the constructor lets CancelEdit undo what was already posted.
 * UpdateEdit and CancelEdit both ask IsDataChanged before they touch the row, since posting or
 * cancelling changes the answer.
 */
#include "directories/editors/DirectoryItemTrztContragents.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "core/text/StrUtils.h"
#include "directories/editors/DBTranzitContragents.h"
#include "directories/editors/DirectoryItemTrztContragentsRules.h"
#include "directories/editors/SimpleItemEdits.h"
#include "directories/items/EditDoverParam.h"
#include "directories/items/FacialAccounts.h"
#include "directories/requisites/PersonRegDocs.h"
#include "documents/ports/CryptoManager.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString sTrztCertificateCaption = QStringLiteral("Выберите сертификат участника транзита");

namespace {

const QString kId_DirectoryItemTrztContragents = QStringLiteral("tranzit_contragent_id");
// The parameter through which PickCertificate hands the participant's certificate subjects to the
// key chooser.
const QString kCertificatesForShow = QStringLiteral("CertificatesForShow");

// Makes a radio group bound to a field, pairing labels and stored values by position. The stored
// value is not the button's index: in rgCheckTypeName the fourth button, "Не проверять", stores
// "0".
TDBRadioGroup* MakeChoice(QWidget* parent, const char* name, const QString& title, const QString& field,
                          const QStringList& items, const QStringList& values)
{
    auto* group = new TDBRadioGroup(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setTitle(title);
    group->SetItems(items, values);
    group->SetDataSource(nullptr, field);
    return group;
}


// The subjects of the participant's certificates valid now, one a line.
QString ValidCertificateSubjects(const QString& personCode)
{
    QStringList subjects;
    TPooledQuery pooled;
    // The period tested is the *_private pair of columns, and "between" includes both ends. The
    // code goes in as the parameter :P0 and not as part of the SQL text.
    TKVBQuery& q = pooled.Open(QStringLiteral("select subj from certificates where person_code = :P0 and "
                                              "now() between not_before_private and not_after_private"),
                               {personCode});
    for (q.First(); !q.Eof(); q.Next())
        subjects << q.FBNS(QStringLiteral("subj"));
    return subjects.join(QStringLiteral("\r\n"));
}

} // namespace

// The dialog keeps a reference to data, so the data object must outlive it. The controls are made
// first, then the lists are bound to the shared tables, and the state for a cancel is taken before
// Prepare runs.
TfrmDirectoryItemTrztContragents::TfrmDirectoryItemTrztContragents(TDBTranzitContragents& data, QWidget* parent)
    : TfrmDirectoryItemBase(parent), FData(data)
{
    setObjectName(QStringLiteral("frmDirectoryItemTrztContragents"));
    setWindowTitle(QStringLiteral("Параметры участника транзита"));

    cePersonCode = new TDBCodeEdit(pnBody);
    cePersonCode->setObjectName(QStringLiteral("cePersonCode"));
    cePersonCode->SetDataSource(nullptr, QStringLiteral("person_code"));
    cePersonCode->CaptionDialog = QStringLiteral("Депоненты");
    cePersonCode->NameNotFoundStr = QStringLiteral("Код Участника не найден");
    // The query also fetches name, which is not among the columns shown, because CodeChanged
    // copies it from the dictionary into the row.
    cePersonCode->SetSQL({QStringLiteral("SELECT person_code, short_name, name"), QStringLiteral("FROM persons")});
    cePersonCode->Columns.Clear();
    AddCodeEditColumn(*cePersonCode, QStringLiteral("person_code"), QStringLiteral("Код"), -25);
    AddCodeEditColumn(*cePersonCode, QStringLiteral("short_name"), QStringLiteral("Наименование"), -75);
    cePersonCode->SetRequired(true);
    cePersonCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) { CodeChanged(circumstances); };
    edOgrn = MakeItemEdit(pnBody, "edOgrn", QStringLiteral("ogrn"), 20);
    edName = MakeItemEdit(pnBody, "edName", QStringLiteral("name"), 254);

    auto* grid = new QGridLayout;
    AddItemRow(*grid, QStringLiteral("Код Участника, присвоенный КВБ"), cePersonCode);
    AddItemRow(*grid, QStringLiteral("Код ОГРН"), edOgrn);
    AddItemRow(*grid, QStringLiteral("Наименование организации"), edName);
    Body()->addLayout(grid);

    rgCheckTypeName = MakeChoice(
        pnBody, "rgCheckTypeName", QStringLiteral("Способ сопоставления наименования"), QStringLiteral("check_type_name"),
        {QStringLiteral("Проверять побуквенное совпадение"),
         QStringLiteral("Проверять побуквенное совпадение без учета регистра"),
         QStringLiteral("Проверять на присутствие текста из справочника как части наименования из сообщения без учета "
                        "регистра"),
         QStringLiteral("Не проверять")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0")});
    rgCheckTypeDoc = MakeChoice(
        pnBody, "rgCheckTypeDoc", QStringLiteral("Варианты проверки информации о документах"),
        QStringLiteral("check_type_doc"),
        {QStringLiteral("В сообщении должны быть все указанные в справочнике документы и ничего более"),
         QStringLiteral("В сообщении как минимум должны быть все указанные в справочнике документы"),
         QStringLiteral("В сообщении должен быть хотя бы один документ из указанных в справочнике"),
         QStringLiteral("Не проверять")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0")});
    rgEncryptedType = MakeChoice(
        pnBody, "rgEncryptedType", QStringLiteral("Способ отправки"), QStringLiteral("encrypted_type"),
        {QStringLiteral("Открытый конверт"), QStringLiteral("Закрытый конверт"), QStringLiteral("Указывается в документе")},
        {QStringLiteral("OPN"), QStringLiteral("CLS"), QStringLiteral("SET")});
    Body()->addWidget(rgCheckTypeName);
    Body()->addWidget(rgCheckTypeDoc);
    Body()->addWidget(rgEncryptedType);

    cbExcludeGroupSend = new TDBCheckBox(pnBody);
    cbExcludeGroupSend->setObjectName(QStringLiteral("cbExcludeGroupSend"));
    cbExcludeGroupSend->setText(QStringLiteral("Исключить из групповой рассылки"));
    cbExcludeGroupSend->setToolTip(
        QStringLiteral("Исключение участника из групповой рассылки обновлений справочников в режиме автоэкспорта"));
    cbExcludeGroupSend->SetDataSource(nullptr, QStringLiteral("exclude_group_send"));
    Body()->addWidget(cbExcludeGroupSend);

    tlCertificates = new QTreeWidget(pnBody);
    tlCertificates->setObjectName(QStringLiteral("tlCertificates"));
    tlCertificates->setHeaderLabels({QStringLiteral("Номер доверенности"), QStringLiteral("Дата выдачи доверенности"),
                                     QStringLiteral("Дата окончания срока действия доверенности")});
    // The user can't open or close branches, so the code must call expandAll after adding powers
    // of attorney, or they would stay hidden under their certificate.
    tlCertificates->setItemsExpandable(false);
    tlCertificates->setRootIsDecorated(false);
    tlCertificates->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tlCertificates->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tlCertificates->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The first column takes the spare width. With the last section stretching as well, the end
    // date column would not keep to its contents.
    tlCertificates->header()->setStretchLastSection(false);
    tlCertificates->setMinimumHeight(120);
    auto* certButtons = new QHBoxLayout;
    btAddCert = new QPushButton(QStringLiteral("Добавить сертификат"), pnBody);
    btAddDover = new QPushButton(QStringLiteral("Добавить параметры доверенности"), pnBody);
    btEdit = new QPushButton(QStringLiteral("Редактировать"), pnBody);
    btDelete = new QPushButton(QStringLiteral("Удалить"), pnBody);
    for (QPushButton* button : {btAddCert, btAddDover, btEdit, btDelete})
        certButtons->addWidget(button);
    certButtons->addStretch();
    Body()->addWidget(tlCertificates);
    Body()->addLayout(certButtons);
    connect(btAddCert, &QPushButton::clicked, this, [this] { btAddCertClick(); });
    connect(btAddDover, &QPushButton::clicked, this, [this] { btAddDoverClick(); });
    connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    // A double click acts as the edit button: btEditClick works on the current row, which is the
    // one just clicked.
    connect(tlCertificates, &QTreeWidget::itemDoubleClicked, this, [this] { btEditClick(); });

    frameRegDocs = new TfrmPersonRegDocs(pnBody);
    frameRegDocs->SetPersonType(QStringLiteral("DC"));
    Body()->addWidget(frameRegDocs);
    frameAccounts = new TfrmCustomList(pnBody);
    frameAccounts->setObjectName(QStringLiteral("frameAccounts"));
    frameAccounts->SetLabelCaption(QStringLiteral("Лицевые счета контрагента"));
    frameAccounts->SetIDFieldName(QStringLiteral("account_id"));
    frameAccounts->SetEditDialogClass(DirectoryItemClassOf<TfrmFacialAccounts>());
    frameAccounts->AddColumn(QStringLiteral("account_code"), QStringLiteral("Номер лицевого счета"), ftString, 50);
    frameAccounts->AddColumn(QStringLiteral("reestr_code"), QStringLiteral("Код реестра"), ftString, 50);
    Body()->addWidget(frameAccounts);
    setMinimumWidth(900);

    // The lists show the current participant's rows of the shared data.
    frameRegDocs->SetIndexList(&FData.IndexList());
    frameRegDocs->SetRegDocType(QStringLiteral("LEGL"));
    frameRegDocs->SetDataSet(&FData.tblPersonRegDocs());
    frameAccounts->SetIndexList(&FData.IndexList());
    frameAccounts->SetDataSet(&FData.tblAccounts());
    // What a cancelled edit goes back to.
    TKVBBatchQuery& participants = FData.tblTranzitContragents();
    // Without an open, non-empty table that has the key field, FSavedId stays 0, which CancelEdit
    // takes as no row to go back to.
    if (const TField* id = participants.Active() ? participants.FindField(kId_DirectoryItemTrztContragents) : nullptr; id && !participants.IsEmpty())
        FSavedId = id->AsInteger();
    // Taken before SetDataSet can write its defaults, so the state kept is the one from before the
    // dialog touched the row.
    FTCSave = std::make_unique<TBatchState>(
        std::vector<TKVBBatchQuery*>{&participants, &FData.tblPersonRegDocs(), &FData.tblAccounts()});
    Prepare();
}

TfrmDirectoryItemTrztContragents::~TfrmDirectoryItemTrztContragents() = default;

// The bound data set itself, standing on the participant's row, not a copy. It can be null, so
// callers test it first.
TDataSet* TfrmDirectoryItemTrztContragents::Row() const { return DataSource()->DataSet(); }

// Binding can change the row: a person_type other than LEGL is overwritten, and a blank
// exclude_group_send becomes "N". A data set that is closed, empty or not modifiable is left as it
// is. The flag is cleared because the tree is then built afresh from the row.
void TfrmDirectoryItemTrztContragents::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    FCertChange = false;
    if (DataSet && DataSet->Active() && !DataSet->IsEmpty() && DataSet->CanModify()) {
        TField& personType = DataSet->FieldByName(QStringLiteral("person_type"));
        TField& exclude = DataSet->FieldByName(QStringLiteral("exclude_group_send"));
        const bool setType = personType.AsString() != QLatin1String("LEGL");
        const bool setExclude = exclude.AsString().trimmed().isEmpty();
        // Edit is called once and only if something has to be set. With LEGL and "Y" already there
        // the row stays in browse state; with both fields blank one Edit serves both writes.
        if ((setType || setExclude) && DataSet->State() == dsBrowse)
            DataSet->Edit();
        if (setType)
            personType.SetAsString(QStringLiteral("LEGL"));
        if (setExclude)
            exclude.SetAsString(QStringLiteral("N"));
    }
    BuildCertTree();
}

void TfrmDirectoryItemTrztContragents::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    // Rows can be put into the tree through the public methods before the dialog is shown;
    // rebuilding it then would lose them.
    if (!FCertChange)
        BuildCertTree();
}

// Clears the tree first, so a missing row or field leaves it empty instead of showing an earlier
// participant's certificates. It doesn't touch FCertChange, as building is not a change by the
// user.
void TfrmDirectoryItemTrztContragents::BuildCertTree()
{
    tlCertificates->clear();
    TDataSet* row = Row();
    const TField* field = row && row->Active() && !row->IsEmpty() ? row->FindField(QStringLiteral("certificates")) : nullptr;
    if (!field)
        return;
    for (const TTranzitCert& cert : ReadTranzitCerts(field->AsString())) {
        auto* top = new QTreeWidgetItem(tlCertificates, {cert.Name});
        // The column headers describe powers of attorney, so the certificate's name is spread over
        // the whole width.
        top->setFirstColumnSpanned(true);
        for (const TTranzitDover& dover : cert.Dovers)
            new QTreeWidgetItem(top, {dover.Num, dover.Date, dover.EndDate});
    }
    tlCertificates->expandAll();
}

// Rebuilds the whole list from the tree, in the tree's order, and replaces the field's value. A
// certificate with two rows below it becomes one entry with two Dovers; an emptied tree gives an
// empty list, so deletions reach the row too. Child columns 0, 1 and 2 must stay number, date and
// end date, as BuildCertTree lays them out.
void TfrmDirectoryItemTrztContragents::WriteCertTree()
{
    TDataSet* row = Row();
    if (!row)
        return;
    QList<TTranzitCert> certs;
    for (int i = 0; i < tlCertificates->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tlCertificates->topLevelItem(i);
        TTranzitCert cert{top->text(0), {}};
        for (int j = 0; j < top->childCount(); ++j) {
            const QTreeWidgetItem* child = top->child(j);
            cert.Dovers.append({child->text(0), child->text(1), child->text(2)});
        }
        certs.append(cert);
    }
    // Leaves the row in edit state; UpdateEdit posts it afterwards.
    if (row->State() == dsBrowse)
        row->Edit();
    row->FieldByName(QStringLiteral("certificates")).SetValue(TranzitCertsValue(certs));
}

// The new row becomes the current one, so a power of attorney added next goes under this
// certificate.
QTreeWidgetItem* TfrmDirectoryItemTrztContragents::AddCertificateRow(const QString& name)
{
    auto* top = new QTreeWidgetItem(tlCertificates, {name});
    top->setFirstColumnSpanned(true);
    tlCertificates->setCurrentItem(top);
    FCertChange = true;
    return top;
}

// cert must be a top-level row: WriteCertTree reads two levels, and anything deeper would be lost.
// The dates are kept as text made by DoverDateText, which btEditClick turns back with DoverDateOf.
QTreeWidgetItem* TfrmDirectoryItemTrztContragents::AddDoverRow(QTreeWidgetItem* cert, const QString& num,
                                                              const QDate& date, const QDate& endDate)
{
    auto* child = new QTreeWidgetItem(cert, {num, DoverDateText(date), DoverDateText(endDate)});
    tlCertificates->expandAll();
    tlCertificates->setCurrentItem(child);
    FCertChange = true;
    return child;
}

// Passes the participant's valid certificate subjects to the chooser through the parameter store,
// lets the user pick, and empties the parameter again. The result is empty both when the user
// cancels and when the crypto library fails to start, so callers treat the two alike and change
// nothing.
QString TfrmDirectoryItemTrztContragents::PickCertificate()
{
    ICryptoManager& crypto = CryptoManager();
    try {
        crypto.Initialize(false, false);
    } catch (const std::exception&) {
        // Without the crypto library there is nothing to choose from.
        return QString();
    }
    TParamStore* params = ParamStore();
    TDataSet* row = Row();
    const QString code = row ? row->FieldByName(QStringLiteral("person_code")).AsString() : QString();
    // Without a parameter store the chooser still opens, but no list of subjects is passed to it.
    if (params) {
        params->SetPBNS(kCertificatesForShow, ValidCertificateSubjects(code));
        params->SetPersistent(kCertificatesForShow, false);
    }
    QString keys;
    bool chosen = false;
    try {
        chosen = crypto.SelectPersonKeys(sTrztCertificateCaption, keys);
    } catch (...) {
        // The list must be emptied on this path as well, or this participant's subjects would
        // still be there at the next choice. The exception then goes on to the caller.
        if (params)
            params->SetPBNS(kCertificatesForShow, QString());
        throw;
    }
    // Done before the result is tested, so a cancelled choice also clears the list.
    if (params)
        params->SetPBNS(kCertificatesForShow, QString());
    if (!chosen)
        return QString();
    // One certificate per row: the first one chosen.
    const QStringList names = keys.split(crypto.KeyListDelimeter(), Qt::SkipEmptyParts);
    // If two keys were chosen, the second is dropped. Empty parts are skipped, so a string of
    // delimiters alone gives an empty name.
    return names.isEmpty() ? QString() : names.first();
}

void TfrmDirectoryItemTrztContragents::btAddCertClick()
{
    const QString name = PickCertificate();
    if (!name.isEmpty())
        AddCertificateRow(name);
}

void TfrmDirectoryItemTrztContragents::btAddDoverClick()
{
    QTreeWidgetItem* focused = tlCertificates->currentItem();
    if (!focused)
        return;
    // With a power of attorney current, the new one goes under the same certificate, as its
    // sibling; with a certificate current, it goes under that one.
    QTreeWidgetItem* cert = focused->parent() ? focused->parent() : focused;
    QString num;
    QDate date;
    QDate endDate;
    if (EditDoverParams(num, date, endDate))
        AddDoverRow(cert, num, date, endDate);
}

void TfrmDirectoryItemTrztContragents::btEditClick()
{
    QTreeWidgetItem* focused = tlCertificates->currentItem();
    if (!focused)
        return;
    // A row without a parent is a certificate. Editing it means picking another one: the name is
    // replaced, and the powers of attorney below stay.
    if (!focused->parent()) {
        const QString name = PickCertificate();
        if (name.isEmpty())
            return;
        focused->setText(0, name);
        FCertChange = true;
        return;
    }
    // The dialog works on copies, so refusing it leaves the row as it was. Accepting raises
    // FCertChange even if the values are the same.
    QString num = focused->text(0);
    QDate date = DoverDateOf(focused->text(1));
    QDate endDate = DoverDateOf(focused->text(2));
    if (!EditDoverParams(num, date, endDate))
        return;
    focused->setText(0, num);
    focused->setText(1, DoverDateText(date));
    focused->setText(2, DoverDateText(endDate));
    FCertChange = true;
}

void TfrmDirectoryItemTrztContragents::btDeleteClick()
{
    QTreeWidgetItem* focused = tlCertificates->currentItem();
    if (!focused || !MsgYesNo(QStringLiteral("Вы уверены, что хотите удалить строку?"), this))
        return;
    // Deleting the item takes it out of the tree together with its children, so a certificate goes
    // with its powers of attorney.
    delete focused;
    FCertChange = true;
}

void TfrmDirectoryItemTrztContragents::CodeChanged(int circumstances)
{
    // Not while the code is typed: only a chosen or confirmed code names the participant.
    if (circumstances == ccDueToFastFind || !cePersonCode->Found())
        return;
    TDataSet* row = Row();
    TDataSet* persons = cePersonCode->DictionarySQL();
    // The name is filled in only while it is empty. A name typed by the user is kept, and so is
    // the one filled in earlier if another code is chosen later.
    if (!row || !persons || !row->FieldByName(QStringLiteral("name")).AsString().isEmpty())
        return;
    if (row->State() == dsBrowse)
        row->Edit();
    row->FieldByName(QStringLiteral("name")).SetAsString(persons->FieldByName(QStringLiteral("name")).AsString());
}

// The check stands to the left of "&& ok", so it runs even after an earlier one has failed. With
// "ok && check" the first blank group would hide the faults after it.
bool TfrmDirectoryItemTrztContragents::SyntaxCheck()
{
    bool ok = TfrmDirectoryItemBase::SyntaxCheck();
    ok = CheckRequiredControl(rgCheckTypeName, rgCheckTypeName->title()) && ok;
    ok = CheckRequiredControl(rgCheckTypeDoc, rgCheckTypeDoc->title()) && ok;
    ok = CheckRequiredControl(rgEncryptedType, rgEncryptedType->title()) && ok;
    ok = frameRegDocs->SyntaxCheck() && ok;
    return ok;
}

// Puts the message about a missing code in front of the base class's messages. Having no row
// counts as having no code.
QString TfrmDirectoryItemTrztContragents::ValidCheck()
{
    TDataSet* row = Row();
    const bool noCode = !row || row->FieldByName(QStringLiteral("person_code")).AsString().trimmed().isEmpty();
    return (noCode ? sTrztContragentCodeMissing : QString()) + TfrmDirectoryItemBase::ValidCheck();
}

// The certificates need their own flag because tree changes don't reach the row before
// WriteCertTree. The row itself counts only while it is being edited or inserted, so after a post
// or cancel the answer may turn to false.
bool TfrmDirectoryItemTrztContragents::IsDataChanged()
{
    TDataSet* row = Row();
    const bool rowChanged = row && (row->State() == dsEdit || row->State() == dsInsert) && row->Modified();
    return TfrmDirectoryItemBase::IsDataChanged() || rowChanged || FCertChange || frameRegDocs->Modified() ||
           frameAccounts->Modified();
}

void TfrmDirectoryItemTrztContragents::UpdateEdit()
{
    TDataSet* row = Row();
    if (!row)
        return;
    // Asked before the post, which takes the row out of edit state and would hide its changes.
    const bool changed = IsDataChanged();
    // The tree is written before the post so that the certificates go in with the other fields. If
    // the tree was the only thing changed, this also puts the row into edit state, without which
    // the block below would be skipped.
    if (changed)
        WriteCertTree();
    if (row->State() == dsEdit || row->State() == dsInsert) {
        TField& name = row->FieldByName(QStringLiteral("name"));
        const QString normalized = NormalizeQuotes(name.AsString());
        // The name is set only when normalising changed it, so a name already in order is not
        // written again.
        if (normalized != name.AsString())
            name.SetAsString(normalized);
        row->Post();
    }
    if (changed)
        FModified = true;
}

void TfrmDirectoryItemTrztContragents::CancelEdit()
{
    TDataSet* row = Row();
    // Asked before Cancel, after which the row's own changes would no longer be seen and the
    // tables might not be restored.
    const bool changed = IsDataChanged();
    if (row && (row->State() == dsEdit || row->State() == dsInsert))
        row->Cancel();
    if (!changed || !FTCSave)
        return;
    // Cancelling the row drops just its unposted edit; restoring also takes back what was posted
    // in the participants, documents and accounts tables. The cursor is then put back on the
    // participant the dialog was opened for.
    FTCSave->Restore();
    if (FSavedId != 0)
        FData.tblTranzitContragents().Locate(kId_DirectoryItemTrztContragents, FSavedId);
}
