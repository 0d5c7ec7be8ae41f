/*
 * Takes the place of the report form renderer during a test and logs what it is asked to do.
 * Constructing it installs it through SetReportFormRenderer and destroying it puts the previous
 * one back, so nested instances must go in reverse order. The requests pass through Record, which
 * notes the current folder, adds a line to calls and then runs fail.
 */
#pragma once

#include "pages/corporate-actions/reports/ReportFormRenderer.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

#include <functional>

// Records what the dispatch asks ("ShowModal <file> gen=<n>" ...), with the
// current directory at the call, and fails when told to.
class RecordingRenderer final : public IReportFormRenderer
{
public:
    RecordingRenderer() { m_previous = SetReportFormRenderer(this); }
    ~RecordingRenderer() override { SetReportFormRenderer(m_previous); }

    bool IsAvailable(int generation) const override { return generation != 11 || newerAvailable; }
    void ShowModal(const TReportFormRequest& r) override { Record(QStringLiteral("ShowModal"), r); }
    QWidget* PrepareEmbedded(const TReportFormRequest& r) override
    {
        Record(QStringLiteral("PrepareEmbedded"), r);
        // The widget has no parent; the caller has to own it.
        return new QWidget;
    }
    void Print(const TReportFormRequest& r) override { Record(QStringLiteral("Print"), r); }
    void ExportXml(const TReportFormRequest& r, const QString& target) override
    {
        Record(QStringLiteral("ExportXml ") + QFileInfo(target).fileName(), r);
    }

    QStringList calls;
    QString currentFolder;
    bool newerAvailable = true;
    std::function<void()> fail;

private:
    void Record(const QString& what, const TReportFormRequest& r)
    {
        currentFolder = QDir::currentPath();
        calls << QStringLiteral("%1 %2 gen=%3 tree=%4 verify=%5")
                     .arg(what, QFileInfo(r.reportFile).fileName())
                     .arg(r.generation)
                     .arg(int(r.groupTree))
                     .arg(int(r.verifyDatabase));
        // Runs after the line is added, so a request that fails is still recorded.
        if (fail)
            fail();
    }

    IReportFormRenderer* m_previous = nullptr;
};
