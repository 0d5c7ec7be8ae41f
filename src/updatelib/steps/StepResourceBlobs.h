#pragma once

#include <QString>

class QVariant;

// Stores a resource of the library (a packed agreement text, a style sheet)
// byte for byte into the BLOB column of the row whose key column has the value,
// as LoadResourceToBlob does. A resource that this build carries only as a
// placeholder (its bytes begin with the print-form placeholder marker) is never
// written: the row keeps what it has, and the protocol says which resource is
// missing. A missing row or resource fails as LoadResourceToBlob does.
void LoadStepResourceToBlob(const QString& resourceName, const QString& table, const QString& blobField,
                            const QString& keyField, const QVariant& keyValue);

// True when the resource's bytes are the placeholder that stands for a
// resource not supplied yet.
bool IsStepResourcePlaceholder(const QString& resourceName);

// Adds the system transformation of transit documents (kind TRANZIT) unless
// its id is there, and stores its style sheet from the resource into the row
// (LoadStepResourceToBlob, so a placeholder never replaces a stored sheet).
void AddSystemTransform(int id, const QString& description, const QString& fileName, const QString& ext,
                        const QString& dos, const QString& resource);
