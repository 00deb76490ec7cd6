#pragma once

#include "ecudesc/model/entity.h"
#include "ecudesc/model/network.h"
#include "ecudesc/model/protocol.h"

/// The bit of a big-endian signal that its `bit_position` names. FIBEX and AUTOSAR differ in this.
enum class PhStartBit {
    least_significant,
    most_significant,
    most_significant_monotone, ///< and bits are numbered from each byte's highest down
};

/// A part of a description: a project, a module or a diagnostic layer. It sees what the layers above it define.
class PhLayer : public PhElementOf<PhKind::layer> {
public:
    using Key = std::string_view;

    ~PhLayer() override;

    PhLayer* parent() const { return parent_; }
    const PhList<PhLayer>& children() const { return children_; }
    void add_child(PhLayer* child);

    /// Searches this layer only.
    PhProtocol* find_protocol(Key key) const { return protocols.find(key); }

    // Each searches this layer and then those above it, and answers null if none has the short name or the id.
    PhUnit* find_unit(Key key) const { return find(&PhLayer::units, key); }
    PhCoding* find_coding(Key key) const { return find(&PhLayer::codings, key); }
    PhSignal* find_signal(Key key) const { return find(&PhLayer::signal_list, key); }
    PhISignal* find_isignal(Key key) const { return find(&PhLayer::isignals, key); }
    PhStructure* find_structure(Key key) const { return find(&PhLayer::structures, key); }
    PhFrame* find_frame(Key key) const { return find(&PhLayer::frames, key); }
    PhConversion* find_conversion(Key key) const { return find(&PhLayer::conversions, key); }
    PhRecordLayout* find_record_layout(Key key) const { return find(&PhLayer::record_layouts, key); }

    PhUnit* find_unit_by_id(Key key) const { return find_by_id(&PhLayer::units, key); }
    PhCoding* find_coding_by_id(Key key) const { return find_by_id(&PhLayer::codings, key); }
    PhSignal* find_signal_by_id(Key key) const { return find_by_id(&PhLayer::signal_list, key); }
    PhISignal* find_isignal_by_id(Key key) const { return find_by_id(&PhLayer::isignals, key); }
    PhStructure* find_structure_by_id(Key key) const { return find_by_id(&PhLayer::structures, key); }
    PhDatatype* find_datatype_by_id(Key key) const { return find_by_id(&PhLayer::datatypes, key); }
    PhServiceInterface* find_service_interface_by_id(Key key) const
    {
        return find_by_id(&PhLayer::service_interfaces, key);
    }
    PhFrame* find_frame_by_id(Key key) const { return find_by_id(&PhLayer::frames, key); }
    PhConversion* find_conversion_by_id(Key key) const { return find_by_id(&PhLayer::conversions, key); }
    PhStructure* find_request_by_id(Key key) const { return find_by_id(&PhLayer::requests, key); }
    PhStructure* find_response_by_id(Key key) const { return find_by_id(&PhLayer::responses, key); }
    PhFunction* find_function_by_id(Key key) const { return find_by_id(&PhLayer::functions, key); }

    PhLayerType layer_type = PhLayerType::undefined;
    PhStartBit big_endian_start_bit = PhStartBit::least_significant;
    PhRef<PhPropertyList> properties;
    PhList<PhMemorySegment> memory_segments;
    PhList<PhProtocol> protocols;
    PhList<PhUnit> units;
    PhList<PhCoding> codings;
    PhList<PhSignal> signal_list; ///< "signals" is a word of Qt's
    PhList<PhISignal> isignals;
    PhList<PhStructure> structures; ///< PDUs and signal groups too
    PhList<PhDatatype> datatypes;
    PhList<PhServiceInterface> service_interfaces;
    PhList<PhService> services;
    PhList<PhFrame> frames;
    PhList<PhConversion> conversions;
    PhList<PhEntity> entities;
    PhList<PhRecordLayout> record_layouts;
    PhList<PhStructure> requests;
    PhList<PhStructure> responses;
    PhList<PhFunction> functions;
    PhList<PhEcu> ecus;
    PhList<PhChannel> channels;
    PhList<PhCluster> clusters;

private:
    template <class Element>
    Element* find(PhList<Element> PhLayer::*list, Key key) const
    {
        for (const PhLayer* layer = this; layer; layer = layer->parent_) {
            if (Element* found = (layer->*list).find(key))
                return found;
        }
        return nullptr;
    }

    template <class Element>
    Element* find_by_id(PhList<Element> PhLayer::*list, Key key) const
    {
        for (const PhLayer* layer = this; layer; layer = layer->parent_) {
            if (Element* found = (layer->*list).find_by_id(key))
                return found;
        }
        return nullptr;
    }

    PhLayer* parent_ = nullptr;
    PhList<PhLayer> children_;
};
