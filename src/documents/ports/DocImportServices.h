#pragma once

#include <QString>

// The importers and transformations of the import subsystem as the document
// manager uses them. That subsystem installs them at start; until then every
// call fails naming what is missing.
class IDocImportServices
{
public:
    virtual ~IDocImportServices() = default;
    // Imports the orders of a DBF file against the DBF template of their operation.
    virtual void ImportOrdersFromDBF(const QString& fileName) = 0;
    // The transformation dialog for the kind: the file name (proposed in,
    // chosen out) and the transformation id (-1: "Без преобразований"); False when cancelled.
    virtual bool ChooseTransformation(const QString& kindCode, QString& fileName, int& transformId) = 0;
};

IDocImportServices& DocImportServices();
// Installs the services (null: none) and returns the ones installed before.
IDocImportServices* SetDocImportServices(IDocImportServices* services);
