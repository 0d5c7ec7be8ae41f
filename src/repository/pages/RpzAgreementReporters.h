#pragma once

#include "repository/pages/RpzFrameBase.h"

#include <QHash>

#include <memory>

class TIndexList;
class TrpzFramePersonList;

// "Информирующие лица по договору": the persons who report on an agreement
// to the repository, with the short name of each from the repository's
// clients (codes compared without regard to case). At least one is required.
class TrpzFrameAgreementReporters : public TrpzFrameBase
{
    Q_OBJECT

public:
    explicit TrpzFrameAgreementReporters(QWidget* parent = nullptr);
    ~TrpzFrameAgreementReporters() override;

    TrpzFramePersonList* FramePersonList = nullptr;

    // The clients' names, then the document's reporters with their names.
    void OpenBodyOrder() override;
    // The list's check, the base checks and at least one reporter.
    bool SyntaxCheck() override;
    // The short name of the client with the code (any letter case); empty
    // for an empty or unknown code.
    QString ClientShortName(const QString& code) const;

private:
    // short_name of the current row from its code.
    void ShowShortName();

    std::unique_ptr<TIndexList> FIndexList;
    QHash<QString, QString> m_clients;
};
