// The MQTT settings: the broker's address in its forms, names that cannot stand in a topic
// refusing the start, and a password file others can read refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "fakes/FakePorts.h"
#include "watch_settings/MqttSettings.h"

namespace watch_settings {
namespace {

TEST(MqttSettings, BrokerAddresses) {
    struct Case {
        const char* url;
        bool usable;
        bool tls;
        const char* host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"mqtt://broker.example.org", true, false, "broker.example.org", 1883},
        {"mqtts://broker.example.org", true, true, "broker.example.org", 8883},
        {"MQTTS://10.0.0.5:8884/", true, true, "10.0.0.5", 8884},
        {"mqtt://[::1]:1884", true, false, "::1", 1884},
        {"tcp://broker:1883", false, false, "", 0},
        {"broker:1883", false, false, "", 0},
        {"mqtt://", false, false, "", 0},
        {"mqtt://user:secret@broker", false, false, "", 0},  // never a password in the URL
        {"mqtt://broker:0", false, false, "", 0},
        {"mqtt://broker/topic", false, false, "", 0},
    };
    for (const Case& c : cases) {
        const auto broker = ParseBrokerUrl(c.url);
        ASSERT_EQ(broker.has_value(), c.usable) << c.url;
        if (!broker) continue;
        EXPECT_EQ(broker->tls, c.tls) << c.url;
        EXPECT_EQ(broker->host, c.host) << c.url;
        EXPECT_EQ(broker->port, c.port) << c.url;
    }
}

TEST(MqttSettings, NamesThatCannotStandInATopicRefuseTheStart) {
    fakes::TempDir dir;
    const std::string file = dir.Path() + "/Uiview32.INI";
    std::ofstream(file) << "[Sirenwatch Host]\nMqtt=mqtt://127.0.0.1\nMqttPrefix=club/+/x\n"
                           "MqttWatcher=N0CALL/2\n";
    std::vector<builtin_host::SettingNote> notes;
    const MqttSettings s = LoadMqttSettings(file, notes);
    EXPECT_EQ(s.url, "mqtt://127.0.0.1");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0].refusesStart && notes[1].refusesStart);
    EXPECT_EQ(notes[0].key, "MqttPrefix");
    EXPECT_EQ(notes[1].key, "MqttWatcher");
    EXPECT_TRUE(UsableTopicPrefix("club/sirenwatch"));
    EXPECT_FALSE(UsableTopicPrefix("club//sirenwatch"));
    EXPECT_FALSE(UsableTopicPrefix("$SYS"));
}

TEST(MqttSettings, APasswordFileOthersCanReadIsRefused) {
    fakes::TempDir dir;
    const std::string file = dir.Path() + "/password";
    std::ofstream(file) << "s3cret\r\nsecond line\n";
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const auto password = ReadPasswordFile(file);
    ASSERT_TRUE(password.has_value()) << password.error().text;
    EXPECT_EQ(*password, "s3cret");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const auto refused = ReadPasswordFile(file);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().text.find("chmod 600"), std::string::npos) << refused.error().text;
    EXPECT_EQ(refused.error().text.find("s3cret"), std::string::npos);
    // The service reads through the file's group (root:sirenwatch 0640).
    namespace fs = std::filesystem;
    EXPECT_FALSE(ExposedPasswordProblem(file, fs::perms(0640), false).has_value());
    EXPECT_TRUE(ExposedPasswordProblem(file, fs::perms(0640), true).has_value());
    EXPECT_FALSE(ReadPasswordFile(dir.Path() + "/missing").has_value());
}

}  // namespace
}  // namespace watch_settings
