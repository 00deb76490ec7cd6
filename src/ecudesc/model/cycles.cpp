#include "ecudesc/model/cycles.h"

#include "ecudesc/model/layer.h"

#include <unordered_map>
#include <vector>

namespace {

using Links = std::vector<PhRefBase*>;

void add_links(PhParameter* parameter, Links& links)
{
    if (parameter)
        links.insert(links.end(), {&parameter->structure, &parameter->datatype});
}

/// The references of an element that can lead back to it.
Links links_of(PhElement& element)
{
    Links links;
    if (element.kind_code() == PhKind::conversion) {
        links = {&static_cast<PhConversion&>(element).table};
    } else if (element.kind_code() == PhKind::coding) {
        links = {&static_cast<PhCoding&>(element).base_coding};
    } else if (element.kind_code() == PhKind::datatype) {
        links = {&static_cast<PhDatatype&>(element).members};
    } else if (element.kind_code() == PhKind::structure) {
        auto& structure = static_cast<PhStructure&>(element);
        add_links(structure.selector, links);
        for (PhParameter* parameter : structure.parameters)
            add_links(parameter, links);
        for (PhCompuScale* alternative : structure.alternatives)
            add_links(alternative->parameter, links);
    }
    std::erase_if(links, [](const PhRefBase* link) { return !*link; });
    return links;
}

/// A depth-first search that clears every link to an element on its own path.
class CycleBreaker {
public:
    template <class Element>
    void search_all(const PhList<Element>& list)
    {
        for (Element* element : list)
            search(*element);
    }

private:
    struct Step {
        PhElement* element;
        Links links;
    };

    void search(PhElement& start)
    {
        visit(start);
        while (!path_.empty()) {
            Step& step = path_.back();
            if (step.links.empty()) {
                on_path_[step.element] = false;
                path_.pop_back();
                continue;
            }
            PhRefBase* link = step.links.back();
            step.links.pop_back();
            if (*link && !visit(*link->element()))
                link->reset();
        }
    }

    /// False if the element is on the path already.
    bool visit(PhElement& element)
    {
        if (const auto seen = on_path_.find(&element); seen != on_path_.end())
            return !seen->second;
        on_path_[&element] = true;
        path_.push_back({&element, links_of(element)});
        return true;
    }

    std::vector<Step> path_;
    std::unordered_map<const PhElement*, bool> on_path_; ///< has an entry for all elements seen
};

} // namespace

void ph_break_cycles(std::span<PhLayer* const> layers)
{
    // Only a look-up can tie a circle, so each passes through one of these lists.
    CycleBreaker breaker;
    for (const PhLayer* layer : layers) {
        breaker.search_all(layer->conversions);
        breaker.search_all(layer->codings);
        breaker.search_all(layer->datatypes);
        breaker.search_all(layer->structures);
    }
}
