#include "targets/ip_address.h"

uint32_t parse_ip_address(const QString& text)
{
    uint32_t address = 0;
    uint32_t component = 0;
    bool in_component = false;
    const auto end_component = [&] {
        address = (address << 8) | (component & 0xff);
        component = 0;
        in_component = false;
    };
    for (const QChar character : text) {
        if (character == '.') {
            end_component();
        } else if (character >= '0' && character <= '9') {
            component = component * 10 + uint32_t(character.unicode() - '0');
            in_component = true;
        } else {
            in_component = true;
        }
    }
    // A final '.' adds no component.
    if (in_component)
        end_component();
    return address;
}

QString ip_address_text(uint32_t address)
{
    return QString("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

QString endpoint_text(platform::Ipv4Endpoint endpoint)
{
    return ip_address_text(endpoint.address) + ':' + QString::number(endpoint.port);
}
