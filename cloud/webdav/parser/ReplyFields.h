#pragma once

// Replies read as tables: each row names an element and the record member its text fills, so a
// reply routine states what it reads rather than repeating the walk.

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/parser/XmlText.h"
#include "webdav/records/FileSize.h"

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace webdav {

// One element of a reply and what its text becomes: a number, a text (cut to `capacity`
// characters, 0 keeps all), a date, or a reader of its own for coded values.
template <typename Record> struct ReplyField {
    using Reader = void (*)(Record&, const TiXmlElement*, const char*);
    using Target
        = std::variant<int32_t Record::*, int64_t Record::*, std::u16string Record::*, FILETIME Record::*, Reader>;

    const char* name;
    Target target;
    size_t capacity = 0;
};

template <typename Record>
void ReadField(const ReplyField<Record>& field, Record& record, const TiXmlElement* e, const char* raw)
{
    using Field = ReplyField<Record>;
    const auto& t = field.target;
    if (auto* m = std::get_if<int32_t Record::*>(&t))
        record.*(*m) = xml::ToInt32(raw);
    else if (auto* m64 = std::get_if<int64_t Record::*>(&t))
        record.*(*m64) = xml::ToInt64(raw);
    else if (auto* text = std::get_if<std::u16string Record::*>(&t))
        record.*(*text) = xml::Text(e, field.capacity);
    else if (auto* date = std::get_if<FILETIME Record::*>(&t))
        ReadDateFormatString(xml::Text(e), record.*(*date));
    else
        std::get<typename Field::Reader>(t)(record, e, raw);
}

// Readers for values the drive sends as letters or words.
template <typename Record, int32_t Record::*Member, int32_t (*Code)(const char*)>
void SetCode(Record& record, const TiXmlElement*, const char* raw)
{
    record.*Member = Code(raw);
}

template <typename Record, int32_t Record::*Member, int32_t (*Code)(const char*)>
void AddFlag(Record& record, const TiXmlElement*, const char* raw)
{
    record.*Member |= Code(raw);
}

// A size: out of range or not a number reads as kUnknownSize.
template <typename Record, int64_t Record::*Member> void SetSize(Record& record, const TiXmlElement*, const char* raw)
{
    record.*Member = ParseSize(raw);
}

// The children with text of `parent` that a row names; the first row of a name wins.
template <typename Record, size_t N>
void ReadFields(const TiXmlElement* parent, Record& record, const ReplyField<Record> (&fields)[N])
{
    xml::ForEachWithText(parent, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
        for (const auto& field : fields) {
            if (name == field.name) {
                ReadField(field, record, e, raw);
                return;
            }
        }
    });
}

template <typename Record, size_t N>
int32_t CWebDAVParser::ReadGroupReply(Record* record, ReplyShape shape, const ReplyField<Record> (&fields)[N])
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, shape.document) : nullptr;
    if (!result)
        return 0;
    TiXmlElement* group
        = shape.group == ReplyGroup::Response ? result->NextSiblingElement("response") : result->NextSiblingElement();
    if (!group || (shape.needsChild && !group->FirstChildElement()))
        return 0;
    ReadFields(group, *record, fields);
    return 1;
}

template <typename Record> int32_t CWebDAVParser::ReadLockTokenReply(Record* record)
{
    if (!record || !ParseResultElementAndCopyResponse(&record->header))
        return 0;
    if (!m_lockToken.empty())
        record->lockToken = m_lockToken;
    return 1;
}

} // namespace webdav
