#pragma once

class TParamStore;

// How the import treats the list it loads into.
enum TListImportType { FullReplace, AddToExistList };
// What becomes of an owner registered before in a change order.
enum TShareholderImportType { Replace, AddNew };

// The wizard's options kept in the program's settings: "SubstitutePayName"
// ("yes"/"no"; anything else reads as off), "ListImportType" and
// "ShareholderImportType" (the value's name; a missing or foreign name reads
// as the first value).
struct TImportOptions
{
    bool substitutePayName = false;
    TListImportType listImportType = FullReplace;
    TShareholderImportType shareholderImportType = Replace;

    static TImportOptions Read(const TParamStore& store);
    void Write(TParamStore& store) const;
};
