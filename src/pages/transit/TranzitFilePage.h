#pragma once

#include "pages/transit/OpenedCopies.h"

#include "editing/window/DescribedPage.h"
#include "pages/transit/TranzitFilePageRules.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QTemporaryDir;
class TDBCheckBox;
class TDBCodeEdit;
class TKVBBatchQuery;
class TTranzitFileList;
class TTranzitFileTable;
class TTrzt_FileInfo_Frm;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The events of the transit file page's controls (its description's rules).
const IPageRules& TranzitFilePageEvents();

// The registration page of a transit document whose content is attached
// files ("trz_stnd"), made from its description (TranzitFilePages). It edits
// the current version row of tranzit_docs, the documents row (number and
// date) and the file list, saved in the window's one transaction, and shows
// the two delivery frames. What a table cannot say stays here: the variant
// told by the order type, the file buttons and the adding checks, the
// envelope and recipient rules, the checks that weigh the row against the
// directories.
class TfrmTranzitFilePage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmTranzitFilePage(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmTranzitFilePage() override;

    // --- controls (the registrar pages read the first three through the published header) ---
    TDBCheckBox* cbTransferAgentContract = nullptr;
    TkvbDBDateEdit* ed_createdate = nullptr;
    TDBCodeEdit* ed_deposit_c = nullptr;
    TkvbDBEdit* ed_contr_d_id = nullptr;
    TDBCodeEdit* ed_contrag_c = nullptr;
    TkvbDBEdit* ed_ORDER_T_ID = nullptr;
    TDBCheckBox* SendToEDO = nullptr;
    TkvbDBDateEdit* edMaxDelivTime = nullptr;
    TDBCheckBox* cbSaveNrd = nullptr;
    TDBCheckBox* cbClosedEnvelope = nullptr;
    TDBCheckBox* cbValidateOnCheck = nullptr;
    QComboBox* cbPARTADVersion = nullptr;
    TkvbDBEdit* IsinCodeEdit = nullptr;
    TkvbDBDateEdit* ListDateEdit = nullptr;
    TkvbDBEdit* edCurrRegNum = nullptr;
    TTranzitFileTable* frmFiles = nullptr;
    TTrzt_FileInfo_Frm* frmKVB = nullptr;
    TTrzt_FileInfo_Frm* frmRecipient = nullptr;

    TranzitFilePageDocType DocType() const { return FDocType; }
    QString OrderType() const { return FOrderType; }
    bool IsStndVotingDoc() const { return FIsStndVotingDoc; }
    TTranzitFileList& Files() const { return *FFiles; }
    TKVBBatchQuery& DocumentRow() const { return *FDocuments; }

    // --- the file buttons ---
    // "Добавить файл": the chosen files added one by one.
    void AddFiles();
    // One chosen file through the adding checks; false when it was not added.
    bool AddFile(const QString& path);
    // "Удалить файл (только из списка)".
    void RemoveSelectedFiles();
    // "Открыть файл": a copy in the page's private folder handed to the
    // desktop's viewer, registered under the document's garbage key and deleted
    // when the document closes; "Файл %s невозможно открыть." when the viewer fails.
    void OpenSelectedFile();
    // "Сохранить файл на диске" / "Сохранить все файлы на диске".
    void SaveSelectedFiles();
    void SaveAllFiles();
    // The buttons enabled by the list, its selection and the document.
    void EnableFileButtons();

    // The add-file dialog's filter ("name|mask|name|mask").
    virtual QString AddFilesFilter() const;
    // Writes the file of the row to the path; with its signature beside it
    // (path + ".sgn") when asked and the file has one.
    virtual void SaveFileTo(int row, const QString& path, bool withSign);
    // A voting document's fixed flags read-only, its ISIN and list date required.
    virtual void SetVotingDocChecks();

    // The recipient was chosen or left: the untyped refusal, the envelope, the published header.
    void RecipientChanged(bool chosen);
    // The ISIN or list date changed: a voting document's subject rebuilt.
    void VotingPartsChanged();
    // "Закрытый конверт" toggled: an envelope the order type or the
    // recipient's directory entry fixes is told or asked about.
    void ClosedEnvelopeToggled();
    // "Отправлять на адрес анкеты ЭДО" toggled.
    void SendToEDOChanged();
    // The values the registrar pages read, published in the window's parameters.
    void PublishHeader();

    // --- overridden ---
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void SetChecks() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool ValidCheck(QString& ErrorText) override;
    void OnPageEnter() override;
    void OnPageExit() override;
    void CloseData() override;

private:
    bool Editable() const;
    // The key under which the copies opened for viewing wait to be deleted.
    int TranzitDocId() const;
    bool HasRegisterPage() const;
    void FillVersions();
    void SetEnvelope();
    // The register of shareholders checks; false (told) when refused or the version question is answered No.
    bool CheckRegisterFile(const QString& path);
    // The chosen version's id into doc_version_id.
    void StoreVersion();
    // The registrar a transfer-agent document goes to.
    QString TransferAgentRegistrar() const;
    // The first file written aside and validated: a register against its
    // version's schema (and its issuers for the transfer agent), an extract
    // against the descriptor's.
    void CheckFileAgainstSchema(bool validateRegister);
    void Report(const TTranzitFilePageRules::TFinding& finding);

    std::unique_ptr<TKVBBatchQuery> FDocuments;
    std::unique_ptr<TTranzitFileList> FFiles;
    TOpenedCopies FOpened{QStringLiteral("trzopen")};
    TranzitFilePageDocType FDocType = tdtTranzit;
    QString FOrderType;
    QString FSchemaType;
    int FOrderDescId = 0;
    bool FInSetEnvelop = true;
    bool FUsePartadVersion = false;
    bool FIsStndVotingDoc = false;
    // Another document links to this one: its registration number stays.
    bool FRegNumLinked = false;
};
