#include "ecudesc/model/element.h"

#include "ecudesc/model/header.h"
#include "ecudesc/model/list_index.h"
#include "ecudesc/model/string_table.h"

#include <algorithm>

namespace {

const PhString no_text;
std::atomic<uint32_t> next_object_id = 0;

/// While this thread deletes an element: the others that have lost their last holder on the way.
thread_local std::vector<PhElement*>* orphans = nullptr;

/// Gives the element a new name or id, and moves it in the indexes of the lists that hold it. The old key stays
/// alive until they have let go of it.
void change_key(PhElement& element, PhHeader& header, PhString PhHeader::*key, PhKeyIndex PhListIndex::*index,
                PhString value)
{
    const PhString old_key = std::exchange(header.*key, std::move(value));
    for (const auto& subscriber : header.indexes) {
        if (const auto list_index = subscriber.lock())
            (*list_index.*index).key_changed(element, old_key);
    }
}

} // namespace

PhString PhTextList::text(int language) const
{
    const auto index = std::size_t(std::max(language, 0));
    if (entries_.empty() || index >= capacity_)
        return {};
    return index < entries_.size() && !entries_[index].is_null() ? entries_[index] : entries_.front();
}

void PhTextList::set_text(PhString text, int language)
{
    const auto index = std::size_t(language);
    if (language < 0 || (text.is_null() && index >= entries_.size()))
        return;
    if (index >= capacity_)
        capacity_ = index + spare_languages;
    entries_.resize(std::max(entries_.size(), index + 1));
    entries_[index] = std::move(text);
}

PhElement::PhElement(PhKind kind) : object_id_(next_object_id.fetch_add(1, std::memory_order_relaxed)), kind_(kind) {}

PhElement::~PhElement() = default;

// A file can chain elements to any length, so they are deleted one after the other and not one inside the other.
void PhElement::release()
{
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (orphans) {
        orphans->push_back(this);
        return;
    }
    std::vector<PhElement*> waiting;
    orphans = &waiting;
    delete this;
    while (!waiting.empty()) {
        const std::unique_ptr<PhElement> orphan(waiting.back());
        waiting.pop_back();
    }
    orphans = nullptr;
}

PhHeader& PhElement::header()
{
    if (!header_)
        header_ = std::make_unique<PhHeader>();
    return *header_;
}

const PhString& PhElement::name() const
{
    return header_ ? header_->name : no_text;
}

void PhElement::set_name(PhString name)
{
    change_key(*this, header(), &PhHeader::name, &PhListIndex::names, std::move(name));
}

const PhString& PhElement::id() const
{
    return header_ ? header_->id : no_text;
}

void PhElement::set_id(PhString id)
{
    change_key(*this, header(), &PhHeader::id, &PhListIndex::ids, std::move(id));
}

PhString PhElement::text(int language) const
{
    return header_ ? header_->long_names.text(language) : no_text;
}

PhString PhElement::text_copy(int language) const
{
    return header_ ? header_->descriptions.text(language) : no_text;
}

void PhElement::set_long_name(PhString text, int language)
{
    header().long_names.set_text(std::move(text), language);
}

void PhElement::set_description(PhString text, int language)
{
    header().descriptions.set_text(std::move(text), language);
}

const PhStringTable* PhElement::string_table() const
{
    return header_ ? header_->languages.get() : nullptr;
}

void PhElement::set_string_table(PhStringTable* table)
{
    header().languages = table;
}
