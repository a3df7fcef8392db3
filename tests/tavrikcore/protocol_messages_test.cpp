/*
 * Pins the wire format of the core and hello messages by comparing serialized bytes with
 * hand-written hex and by parsing hand-written bytes back. Expected bytes start from protobuf
 * tags, (field number << 3) | wire type, so renumbering a field breaks a test here even while the
 * code still compiles. Enumeration value names are compared as text, so renaming a value fails as
 * well.
 */
#include "v2/hello/hello.pb.h"
#include "v2/tcommon/common.pb.h"
#include "v2/tcore/core.pb.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Serialized bytes may hold zeros and unprintable values, so they are compared as lower-case hex,
// two digits a byte.
std::string hex(const google::protobuf::Message& message) {
    return QByteArray::fromStdString(message.SerializeAsString()).toHex().toStdString();
}

TEST(CoreProtocol, AbsentFieldsReadAsTheirDefaults) {
    tcore::CoreInfoResponse response;
    // 1a is the tag of field 3 with a length (3 * 8 + 2), and 02 is that length.
    ASSERT_TRUE(response.ParseFromString(std::string("\x1a\x02hi", 4)));  // only `message`
    EXPECT_EQ(response.corestate(), tcore::STOPPED);
    EXPECT_EQ(response.messagetype(), tcore::EMPTY);
    EXPECT_EQ(response.message(), "hi");
}

TEST(CoreProtocol, EnumerationNamesAreTheTextsUsedInErrors) {
    EXPECT_EQ(tcore::MessageType_Name(tcore::ERROR_PARSING_CONFIG), "ERROR_PARSING_CONFIG");
    EXPECT_EQ(tcore::MessageType_Name(tcore::ERROR_EXTENSION), "ERROR_EXTENSION");
    EXPECT_EQ(tcommon::ResponseCode_Name(tcommon::AUTH_NEED), "AUTH_NEED");
    EXPECT_EQ(tcore::LogLevel_Name(tcore::FATAL), "FATAL");
    EXPECT_EQ(tcore::LogType_Name(tcore::CONFIG), "CONFIG");
    EXPECT_EQ(tcore::CoreStates_Name(tcore::STOPPING), "STOPPING");
}

TEST(CoreProtocol, GroupExpandFlagTravelsAsFieldFive) {
    tcore::OutboundGroup group;
    group.set_is_expand(true);
    EXPECT_EQ(hex(group), "2801");  // field 5, varint, true
    tcore::OutboundGroup back;
    ASSERT_TRUE(back.ParseFromString(std::string("\x28\x01", 2)));
    EXPECT_TRUE(back.is_expand());
}

TEST(CoreProtocol, OutboundNumbersKeepTheirWidthAndSign) {
    tcore::OutboundInfo info;
    // The extremes of each type reveal narrowing or a change of sign: 4294967295 held in a signed
    // 32-bit field would come back as -1.
    info.set_port(std::numeric_limits<std::uint32_t>::max());
    info.set_upload(std::numeric_limits<std::int64_t>::min());
    info.set_download(std::numeric_limits<std::int64_t>::max());
    info.set_urltestdelay(-1);
    tcore::OutboundInfo back;
    ASSERT_TRUE(back.ParseFromString(info.SerializeAsString()));
    EXPECT_EQ(back.port(), 4294967295u);
    EXPECT_EQ(back.upload(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(back.download(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(back.urltestdelay(), -1);
}

TEST(CoreProtocol, EmptyGroupListDecodesToNoGroups) {
    tcore::OutboundGroupList list;
    ASSERT_TRUE(list.ParseFromString(std::string()));
    EXPECT_EQ(list.items_size(), 0);
}

TEST(CoreProtocol, FieldNumbersOfTheRequestsTheAppBuilds) {
    tcore::StartRequest start;
    start.set_configpath("p");
    start.set_disablememorylimit(true);
    start.set_delaystart(true);
    start.set_configname("n");
    // Tags 0a, 18, 20 and 3a are fields 1, 3, 4 and 7; the 01 before 70 is the length of "p".
    EXPECT_EQ(hex(start), "0a0170" "1801" "2001" "3a016e");

    tcore::ParseRequest parse;
    parse.set_configpath("c");
    parse.set_temppath("t");
    EXPECT_EQ(hex(parse), "120163" "1a0174");

    tcore::LogMessage log;
    log.set_level(tcore::WARNING);
    log.set_type(tcore::SERVICE);
    log.mutable_time()->set_seconds(1);
    // The nested time is field 4 (22) with length 2, itself holding field 1 (08) with the value 1.
    EXPECT_EQ(hex(log), "0803" "1001" "22020801");

    hello::HelloRequest hello;
    hello.set_name("test");
    EXPECT_EQ(hex(hello), "0a0474657374");
}

}  // namespace
