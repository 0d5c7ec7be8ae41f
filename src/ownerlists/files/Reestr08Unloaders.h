#pragma once

#include "ownerlists/files/Order62Unloaders.h"
#include "ownerlists/files/Reestr08Readers.h"

#include <QString>

#include <memory>

class TDBOrder62;
class TUnloaderHooks;

// The registrars' owner list REESTR08: a transit document whose body row is
// in pg_register_of_shareholders and whose owner list (register lists,
// shareholders, balances) hangs under the document id, written to and read
// from its REGISTER_OF_SHAREHOLDERS file of one of six versions. Besides the
// unloader's own operations it merges a file into the owner list open in the
// editor (LoadIntoOwnerList). It is an owner-list converter of its own
// kind: it keeps the order 62's operations' names but is keyed by the
// transit document and written as one text, not streamed.
class TREESTR08v2_0Unloder : public TORDER62v2Unloader
{
public:
    explicit TREESTR08v2_0Unloder(const TUnloaderRegistration& registration);
    ~TREESTR08v2_0Unloder() override;

    // The transit document's route: the body row and the list as one text.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;

    // The body row, the owner list (its register lists copied whole with new
    // ids and shareholder codes), the attached files of the transit document
    // (copied as new stored files) and the rests (new ids), from one transit
    // version to another.
    void CopyBody(int sourceId, int destinationId) override;

    // Merges the file into the current owner list (CurrentDBOrder62). A
    // failure leaves the list as it was before the merge and reaches the
    // caller; a security the document does not list fails with
    // SecBalanceMismatchText().
    void LoadIntoOwnerList(const QString& fileName, bool skipHeader, bool addMissingRests);

    bool ImportMode() const { return FImportMode; }
    bool SkipHeader() const { return FSkipHeader; }
    bool AddMissingRests() const { return FAddMissingRests; }
    bool DeletedShareholdersSkipped() const { return FDeletedShareholdersSkipped; }
    int AddedShareholders() const { return FAddedShareholders; }
    const QString& AddInfoText() const { return FAddInfoText; }

    // The element of the information indicator's value below the root.
    virtual QString InformationIndicatorPath() const;

    // The blocks and readers of the version.
    virtual std::unique_ptr<TShareholderBlockREESTR08> ShareholderBlockClass(TXMLDocHelper* xml) const;
    virtual std::unique_ptr<TReestrOfShareholderReaderREESTR08> ReaderClass() const;
    virtual std::unique_ptr<TReestrOfShareholderImporterREESTR08> ImporterClass(TDBOrder62& order) const;

    // The PARTAD dictionary version every block works with: the file's own.
    TPARTADVersion GetPartadVersion() const;

    // A registration of the family's fixed type and order type id for the
    // version (for an unloader made outside the registry).
    static TUnloaderRegistration Registration(const QString& className, const QString& version);

protected:
    void BeginLoad(const QString& fileName) override;
    void LoadBody() override;
    void SaveBody() override;
    void LoadIssuer(xmlNodePtr issuer) override;
    void LoadPersonDetails(xmlNodePtr parent, const QString& personType, const QString& holderName) override;

    // The header fragment the reader hands over at the first register list.
    virtual void LoadHeader(const QString& fragment);
    virtual void LoadCorpActionFields(xmlNodePtr root);
    // The issuer element LoadHeader reads: the first at any depth.
    virtual xmlNodePtr HeaderIssuer(xmlNodePtr root);

    // The writing steps; each gives its elements' text.
    QString WriteHeader() const;
    QString WriteIdNameBlock(const QString& element, const QString& nameColumn, const QString& codeColumn) const;
    QString WriteAccountHolder() const;
    virtual QString WriteCorpActionFields() const;
    // The one register_list of every register list's shareholders, the removed
    // ones first; gathers the shareholders' add_info into AddInfoText.
    QString WriteRegisterLists();
    // The file's text from its parts, loaded as the document to be written.
    void SetBodyText(const QString& elements);

    // The tail after register_list, stored in the body row's add_info.
    void LoadAddInfoText(const QString& fragment);

private:
    // The open owner list's header dataset while a merge reads the header; null otherwise.
    TDataSet* MergedHeader() const;

    bool FImportMode = false;
    bool FSkipHeader = true;
    bool FAddMissingRests = false;
    bool FDeletedShareholdersSkipped = false;
    int FAddedShareholders = 0;
    QString FAddInfoText;
    QString FLoadFileName;
    TDBOrder62* FMergeOrder = nullptr;
};

class TREESTR08vFRD_07_01Unloder : public TREESTR08v2_0Unloder
{
public:
    using TREESTR08v2_0Unloder::TREESTR08v2_0Unloder;
    QString InformationIndicatorPath() const override;
    std::unique_ptr<TShareholderBlockREESTR08> ShareholderBlockClass(TXMLDocHelper* xml) const override;
    std::unique_ptr<TReestrOfShareholderReaderREESTR08> ReaderClass() const override;
    std::unique_ptr<TReestrOfShareholderImporterREESTR08> ImporterClass(TDBOrder62& order) const override;

protected:
    QString WriteCorpActionFields() const override;
};

class TREESTR08vFRD_11_01Unloder : public TREESTR08vFRD_07_01Unloder
{
public:
    using TREESTR08vFRD_07_01Unloder::TREESTR08vFRD_07_01Unloder;
};

class TREESTR08vFCDR_12_01Unloder : public TREESTR08vFRD_11_01Unloder
{
public:
    using TREESTR08vFRD_11_01Unloder::TREESTR08vFRD_11_01Unloder;
};

class TREESTR08vFCDR_12_02Unloder : public TREESTR08vFCDR_12_01Unloder
{
public:
    using TREESTR08vFCDR_12_01Unloder::TREESTR08vFCDR_12_01Unloder;
};

// Two issuer elements (the issuer with its FCSM code and OGRN, the fund
// with its registration number) and the shareholders' add_info after the list.
class TREESTR08vFCDR_13_01Unloder : public TREESTR08vFCDR_12_02Unloder
{
public:
    using TREESTR08vFCDR_12_02Unloder::TREESTR08vFCDR_12_02Unloder;
    // Also a document of a later format version: none later writes this list.
    bool IsMyTypeVersion(const QString& typeName, const QString& version, int orderDescId) const override;

protected:
    void SaveBody() override;
};

// An owner-list file that carries a corporate-action reference, merged into
// a registrar's list: only a direct issuer child of the root is read. Made
// by the owner-list editor for one merge; never registered.
class TORDER62v1toRESTR08v2_0Unloder : public TREESTR08v2_0Unloder
{
public:
    TORDER62v1toRESTR08v2_0Unloder();

protected:
    xmlNodePtr HeaderIssuer(xmlNodePtr root) override;
};

// The add_info of the shareholders joined: as markup when it is a
// well-formed fragment, else escaped, so that the file stays well-formed.
QString Reestr08AddInfoElementText(const QString& joined);

// The six versions' factories into their hooks of the registry.
void FillReestr08Hooks(TUnloaderHooks& hooks);
// As FillReestr08Hooks for the program's registry; before it is made.
void InstallReestr08Unloaders();
