#pragma once

#include <QString>

class QWidget;
class TDataSet;
class TFrameBaseTypeF;
class TIndexList;

// The tables of the owner list open in the directory of owners that an owner's
// questionnaire edits: the owners (positioned on the owner), and the detail
// rows of the current owner (registration documents, phones, identification
// codes) with the keys they share.
struct TOwnerListTables
{
    TDataSet* Owners = nullptr;
    TDataSet* PersonRegDocs = nullptr;
    TDataSet* Phones = nullptr;
    TDataSet* Codes = nullptr;
    TIndexList* IndexList = nullptr;

    bool IsOpen() const { return Owners != nullptr; }
};

// What the owner questionnaires use of the owner lists: the tables of the
// list open in the directory of owners, the lookup of nominee holders, the
// uniqueness of an owner's requisites among the other owners, the refresh of
// the owner's item after it is confirmed, and the issuer's additional
// information frame. The program installs it at start; until then no owner
// list is open, every owner counts as unique and there is no frame.
class IOwnerDirectory
{
public:
    virtual ~IOwnerDirectory() = default;
    // The open owner list's tables; none open: all null.
    virtual TOwnerListTables OwnerListTables() = 0;
    // The statement that lists the legal-entity owners as nominee holders
    // (holder_code, holder_name).
    virtual QString GetHolderCodeSQL() = 0;
    // Adds a warning to the program's error list for every other owner (not
    // ownerListId) with the same INN, IIN, OGRN or, for a natural person
    // (kind "INDV"), document type, series and number of one of the rows of
    // personRegDocs; answers whether none was found. The edits are the
    // warnings' responsible controls; ogrnEdit is null for a natural person.
    virtual bool RequisitesAreUnique(int ownerListId, const QString& kind, QWidget* innEdit, TDataSet* personRegDocs,
                                     QWidget* regDocsGrid, QWidget* ogrnEdit, QWidget* iinEdit) = 0;
    // Refreshes the owner's item of the open list's owners after its
    // questionnaire was confirmed; nothing when no list is open.
    virtual void RefreshOwnerItem(int ownerListId) = 0;
    // A new frame of the issuer's additional information over the owners
    // table (tax type, payment type, account type, owner status), parented to
    // parent; null when there is none.
    virtual TFrameBaseTypeF* CreateAddInfoFrame(QWidget* parent) = 0;
};

// The installed owner lists, or the stand-in.
IOwnerDirectory& OwnerDirectory();
// Installs them (null: none) and returns the ones installed before. The
// caller keeps them alive while they are installed.
IOwnerDirectory* SetOwnerDirectory(IOwnerDirectory* directory);
