#pragma once

#include "ecudesc/model/enums.h"
#include "ecudesc/model/keyword.h"
#include "ecudesc/model/reader.h"
#include "ecudesc/xml/name_table.h"
#include "ecudesc/xml/values.h"

#include <vector>

class PhCompuScale;
class PhConversion;

/// The names that a format knows.
struct XmlVocabulary {
    std::span<const XmlName> elements;
    std::span<const XmlName> attributes;
    const char* document_element;
};

/// What a format calls the parts of a conversion's scale: elements, but for the attribute `interval_type`.
struct XmlScaleNames {
    int lower_limit;
    int upper_limit;
    int interval_type;
    int constant;
    int text;
    int coefficients;
    int numerator;
    int denominator;
    int value;
};

/// The base of the readers of XML formats: it parses the file and hands the document element to `read_document`.
/// The public helpers are the steps that the formats share and that have something to report.
class XmlReader : public PhReader {
public:
    /// Reports a file that cannot be opened (`cannot_open`) or lacks the document element (`read_failed`). After an
    /// error in the XML, which is reported too, what came before it is read all the same.
    int parse(PhWorkspace& workspace) final;

    /// The container's children with the tag. Each other child is logged with `invalid_element`.
    std::vector<XmlNodeRef> items(XmlNodeRef container, int tag, const char* container_name) const;

    /// Logs "Invalid element within <container_name>, tag=%d".
    void invalid_element(const char* container_name, XmlNodeRef child) const;

    /// Puts the numbers of the node's `value_tag` children in front of the list, the last one first.
    void read_vlist(PhList<PhProperty>& list, XmlNodeRef node, int value_tag) const;

    /// Fills the limits and their types from the two elements. A limit without the attribute is closed.
    void read_limits(PhCompuScale& scale, XmlNodeRef lower, XmlNodeRef upper, int interval_type_attribute) const;

    /// Sets the conversion's type from the text of its category element by the format's table, and logs a category
    /// that is missing or not in the table.
    void read_category(PhConversion& conversion, XmlNodeRef category,
                       std::span<const PhKeyword<PhConversionType>> categories) const;

    /// Appends a scale with its limits and its text to the conversion, which also takes the scale's coefficients.
    PhCompuScale& read_compu_scale(PhConversion& conversion, XmlNodeRef node, const XmlScaleNames& names) const;

protected:
    XmlReader(std::string file_name, const XmlVocabulary& vocabulary);

    /// Answers the result of `parse`. The nodes are gone after it.
    virtual int read_document(PhWorkspace& workspace, XmlNodeRef document_element) = 0;

private:
    XmlVocabulary vocabulary_;
};
