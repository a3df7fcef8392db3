#pragma once

// What the JSON editor knows of a profile configuration: ready-made outbounds to append to the
// "outbounds" and "endpoints" lists, snippets of settings to insert into an outbound, its TLS
// settings or its transport, and the values some fields may take. The tables are constant; the
// editor takes copies of what it uses.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace zarvo::json_editor {

using Json = nlohmann::ordered_json;

// The template names, in menu order, and a template by name (none for an unknown name).
const QStringList& templateNames();
std::optional<Json> templateNamed(const QString& name);

// The snippet groups' dotted paths, in table order; a group's snippet names in order; a snippet
// (the entries it stores, as one object) by group and name.
const QStringList& snippetGroups();
QStringList snippetNames(const QString& group);
std::optional<Json> snippet(const QString& group, const QString& name);

// The texts a field at this dotted path may take, in order; none for other fields.
std::optional<QStringList> choicesFor(const QString& dottedPath);

}  // namespace zarvo::json_editor
