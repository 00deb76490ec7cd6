#pragma once

#include "ecudesc/model/text.h"

#include <atomic>
#include <cstdint>
#include <utility>

class PhListIndex;
class PhStringTable;
struct PhHeader;

enum class PhKind : uint8_t {
    string_table = 1,
    memory_segment,
    transport,
    flx_buffer,
    protocol,
    daq_capabilities,
    unit,
    coding,
    datatype,
    signal,
    isignal,
    structure,
    entity,
    entity_ref,
    record_layout = 16,
    conversion,
    property,
    raster,
    daq,
    daq_list,
    compu_scale,
    parameter,
    service = 25,
    layer,
    workspace,
    frame,
    frame_triggering,
    channel,
    cluster,
    connector,
    controller,
    function,
    ecu,
    signal_generation,
    property_list = 42,
    network_endpoint,
    endpoint_address,
    application_endpoint,
    service_event,
    service_method,
    service_field,
    service_interface,
    service_instance,
};

/// The base of everything in a description. An element made by `ph_new` lives as long as a `PhRef` or a list holds
/// it; one on the stack or inside another object must never be handed to either.
///
/// A model is filled by one thread. After that any thread may read it and copy references and texts out of it.
class PhElement {
public:
    PhElement(const PhElement&) = delete;
    PhElement& operator=(const PhElement&) = delete;
    virtual ~PhElement();

    PhKind kind_code() const { return kind_; }
    uint32_t object_id() const { return object_id_; }
    int ref_count() const { return ref_count_; }

    /// The short name.
    const PhString& name() const;
    void set_name(PhString name);

    /// What references in the file call the element: an ID attribute or a package path.
    const PhString& id() const;
    void set_id(PhString id);

    /// `text` answers the long name and `text_copy` the description, in a language. One that is missing falls back
    /// to language 0.
    PhString text(int language = 0) const;
    PhString text_copy(int language = 0) const;
    void set_long_name(PhString text, int language = 0);
    void set_description(PhString text, int language = 0);

    /// The table that names the languages, or null.
    const PhStringTable* string_table() const;
    void set_string_table(PhStringTable* table);

    /// A placeholder stands in for an element of which only the name or the id is known.
    bool is_unresolved() const { return unresolved_; }
    void set_unresolved() { unresolved_ = true; }

    /// On a placeholder: it has been reported. On other elements: free for a pass over a list.
    bool is_marked() const { return marked_; }
    void set_marked() { marked_ = true; }

protected:
    explicit PhElement(PhKind kind);

private:
    friend class PhRefBase;
    friend class PhListIndex;

    void add_ref() { ref_count_.fetch_add(1, std::memory_order_relaxed); }
    void release();
    PhHeader& header();

    std::unique_ptr<PhHeader> header_; ///< most elements are bare numbers and never get one
    std::atomic<int> ref_count_ = 0;
    uint32_t object_id_;
    PhKind kind_;
    bool unresolved_ = false;
    bool marked_ = false;
};

/// The base of the element class of one kind.
template <PhKind code>
class PhElementOf : public PhElement {
public:
    static constexpr PhKind kind = code;

protected:
    PhElementOf() : PhElement(code) {}
};

/// The counting of `PhRef`, which needs no more than a declaration of the element's class.
class PhRefBase {
public:
    PhElement* element() const { return element_; }
    explicit operator bool() const { return element_ != nullptr; }
    void reset() { *this = PhRefBase(); }

protected:
    explicit PhRefBase(PhElement* element = nullptr) : element_(element)
    {
        if (element_)
            element_->add_ref();
    }
    PhRefBase(const PhRefBase& other) : PhRefBase(other.element_) {}
    PhRefBase(PhRefBase&& other) noexcept : element_(std::exchange(other.element_, nullptr)) {}
    PhRefBase& operator=(const PhRefBase& other) { return *this = PhRefBase(other); }
    PhRefBase& operator=(PhRefBase&& other) noexcept
    {
        // The old element goes last, because it may be what holds `other`.
        PhRefBase taken(std::move(other));
        std::swap(element_, taken.element_);
        return *this;
    }
    ~PhRefBase()
    {
        if (element_)
            element_->release();
    }

private:
    PhElement* element_;
};

/// A counted reference to an element, or null. It converts from and to a plain pointer, which counts nothing.
template <class Element>
class PhRef : public PhRefBase {
public:
    PhRef() = default;
    PhRef(Element* element) : PhRefBase(element) {}

    Element* get() const { return static_cast<Element*>(element()); }
    Element* operator->() const { return get(); }
    Element& operator*() const { return *get(); }
    operator Element*() const { return get(); }
};

template <class Element, class... Arguments>
PhRef<Element> ph_new(Arguments&&... arguments)
{
    return std::make_unique<Element>(std::forward<Arguments>(arguments)...).release();
}

/// Placeholders for an element that has not been read yet; `PhWorkspace::resolve` replaces them.
template <class Element>
PhRef<Element> ph_placeholder_by_name(PhString name)
{
    auto placeholder = ph_new<Element>();
    placeholder->set_name(std::move(name));
    placeholder->set_unresolved();
    return placeholder;
}

template <class Element>
PhRef<Element> ph_placeholder_by_id(PhString id)
{
    auto placeholder = ph_new<Element>();
    placeholder->set_id(std::move(id));
    placeholder->set_unresolved();
    return placeholder;
}
