#pragma once

#include "unloaders/CustomDocUnloader.h"

// The transit sale agreement (TRANZIT_DOC_AGR_SELL): a flat image of the
// agreement's row of tranzit_doc_agr_sell, one element per column named by the
// column in upper case, followed by one element per payment requisites row of
// the settlement kind the agreement names in prop_curr ("R": roubles,
// trzt_agr_r_prop; "C": foreign currency, trzt_agr_c_prop). The two classes
// below differ only in the kind of file they take when a file is looked up;
// what is written and read follows the stored row or the file.
class TTranzitDocAgrSellUnloader : public TCustomDocUnloader
{
public:
    explicit TTranzitDocAgrSellUnloader(const TUnloaderRegistration& registration);

    // The file's root is TRANZIT_DOC_AGR_SELL and its PROP_CURR is the
    // unloader's settlement kind, both without regard to case; the version is
    // not looked at. A file without PROP_CURR is nobody's of this kind: False.
    bool IsMyFile(const QString& fileName) const override;
    // The agreement of the document's current transit version with the
    // document's number and date, the agreement rules and the requisites rows;
    // ELoadOrder when the document has no agreement row.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    // A new agreement row of the transit version from the file, its
    // requisites rows, and the transit version's descriptor by the kind.
    void LoadFromFile(const QString& fileName, int docId, int tranzitDocId) override;
    // Agreements are not copied by body.
    void CopyBody(int sourceId, int destinationId) override;

    const QString& PropCurr() const { return FPropCurr; }

protected:
    QString FPropCurr;
};

class TTranzitDocAgrSellRuUnloader : public TTranzitDocAgrSellUnloader
{
public:
    explicit TTranzitDocAgrSellRuUnloader(const TUnloaderRegistration& registration);
};

class TTranzitDocAgrSellCuUnloader : public TTranzitDocAgrSellUnloader
{
public:
    explicit TTranzitDocAgrSellCuUnloader(const TUnloaderRegistration& registration);
};
