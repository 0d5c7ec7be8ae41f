#pragma once

#include "import/ReportImporter.h"

#include "documents/codes/ZeltUtils.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

// The depository's advice of a corporate action that needs a list of owners
// (a meeting, a dividend payment): report form GS061, or GS161 for an advice
// without a rests table. It is stored like any DBF report but as an
// owner-list advice document; it creates or brings up to date the corporate
// action the participant answers with its owner list, copies the advice's
// tables into the advice document, updates the corporate action's declared
// rests and sets its status.
class TOLAdviseImporter : public TReportImporter
{
public:
    enum TAdviseType { atGS061, atGS161 };

    // The report importer's test and, among the entries of the last archive,
    // "loadreg.rpt" (GS061) or "loadrg_e.rpt" (GS161).
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString GetDocTypeName() override;

    TAdviseType AdviseType() const { return FAdviseType; }

    // A rest as a row of names (lower case) and values, for the matching of
    // the advice's rests with those of the corporate action.
    using TRestRow = QHash<QString, QVariant>;
    // The first of the rows that the row matches: a declared rest (type "1")
    // the same account, security and type; a profit-type rest (type "4") also
    // the same contract, creation date and rest; any other type none. Accounts
    // agree when equal or when one, split at "/KRZD/", gives the other's
    // account and section. -1 when none matches.
    static int FindMatchingRest(const std::vector<TRestRow>& Rests, const TRestRow& Row);

protected:
    bool FindCorpAction();
    void CreateCorpAction();
    void UpdateCorpAction();
    void UpdateEventDate();
    TCAProvision ProvisionOfAdvice();
    bool HasCurrentLayout();
    void CopyDbfToTableWithRefs(const QString& TableFile, const QString& DbTable, const QString& IdField);
    void UpdateAdviceDetails();
    void UpdateRests(bool OlderAdvice);
    void SetStatusByProvision();

    int FCorpActionId = -1;
    int FCorpActionDocId = -1;
    TCAProvision FProvision = pNotRequired;
    TAdviseType FAdviseType = atGS061;

private:
    void ImportAdvice(const QString& Archive);
    void AppendAdviceRow();
    // The first row of "loadreg.dbf" as names (lower case) and values.
    TRestRow FHeader;
    QString HeaderText(const char* Field) const;
    QVariant HeaderDate(const char* Field) const;
};
