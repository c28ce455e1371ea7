/*
 * Tests how ApiAnswer reads server answers: the plain "null" and "1" answers, quoted GUIDs,
 * VarName/VarValue lists, the error text for an answer of the wrong JSON form, and zipped answers.
 * errorOf turns a thrown TolipError into its message, so each case compares a single string.
 * zippedAnswer builds a ZIP archive in memory with libarchive and puts the "ZIPPED-01" prefix in
 * front of it. ZippedAnswerTest publishes such bytes through the dev server's report download and
 * fetches them back with a token, so the zipped readers see the bytes as they arrive over HTTP.
 */
#include "core/TolipError.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/OAuthClient.h"
#include "test_http_devserver.h"

#include <archive.h>
#include <archive_entry.h>

namespace {

// The error text of a reader, or "<no error>".
template <typename F> QString errorOf(F&& read)
{
    // The reader's result is thrown away and only a TolipError is caught; any other exception
    // leaves the test as a failure.
    try {
        read();
        return QStringLiteral("<no error>");
    } catch (const TolipError& e) {
        return e.message();
    }
}

// A ZIP archive with the given entries, behind the 9 bytes the server puts first.
QByteArray zippedAnswer(const std::vector<std::pair<const char*, QByteArray>>& entries)
{
    // The archive is written into this fixed 65536-byte buffer, so every archive built here must
    // fit in it; `used` reports how many bytes the writer actually filled.
    QByteArray out(1 << 16, '\0');
    size_t used = 0;
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_open_memory(zip, out.data(), static_cast<size_t>(out.size()), &used);
    for (const auto& [name, content] : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name);
        // The size is set before the header is written, and the data written next is exactly that
        // many bytes.
        archive_entry_set_size(e, content.size());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_write_header(zip, e);
        archive_write_data(zip, content.constData(), static_cast<size_t>(content.size()));
        archive_entry_free(e);
    }
    // Closing writes the end of the archive, so `used` holds the final length only after this
    // call; the truncate below depends on this order.
    archive_write_close(zip);
    archive_write_free(zip);
    out.truncate(static_cast<qsizetype>(used));
    // "ZIPPED-01" is 9 characters long, which is the prefix the zipped readers skip before they
    // unzip.
    return QByteArray("ZIPPED-01") + out;
}

TEST(ApiAnswers, PlainConventions)
{
    // isNull and isSuccess compare the whole body, so a trailing space or surrounding quotes make
    // the answer something else.
    EXPECT_TRUE(ApiAnswer::isNull("null"));
    EXPECT_FALSE(ApiAnswer::isNull("null "));
    EXPECT_FALSE(ApiAnswer::isNull("\"null\""));
    EXPECT_TRUE(ApiAnswer::isSuccess("1"));
    EXPECT_FALSE(ApiAnswer::isSuccess("1 "));
    EXPECT_EQ(ApiAnswer::quotedGuid("\"3f2504e0-4f89-11d3-9a0c-0305e82c3301\""),
              QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    // Every quote character is removed, not just the outer pair: the input "a"b" keeps only a and
    // b.
    EXPECT_EQ(ApiAnswer::quotedGuid("\"a\"b\""), QStringLiteral("ab"));
}

TEST(ApiAnswers, NameValueLists)
{
    // Each of the four objects gives an entry. A missing VarName gives an empty name, a missing
    // VarValue gives an empty value, and the number 7 comes back as the text "7".
    const auto list = ApiAnswer::nameValueList(
        R"([{"VarName":"lock_bku","VarValue":"1"},{"VarName":"n","VarValue":7},{"VarValue":"x"},{}])",
        "/api/utils/config");
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].name, QStringLiteral("lock_bku"));
    EXPECT_EQ(list[0].value, QStringLiteral("1"));
    EXPECT_EQ(list[1].value, QStringLiteral("7"));
    EXPECT_EQ(list[2].name, QString());
    EXPECT_EQ(list[3].value, QString());
    // An empty array is a valid answer and gives an empty list instead of an error.
    EXPECT_TRUE(ApiAnswer::nameValueList("[]", "x").isEmpty());
}

TEST(ApiAnswers, AnswersOfAnotherFormNameWhatWasExpected)
{
    // Every message has the form "answer of <path>: expected ..., got ...". A body that does not
    // parse is quoted as received, an empty body is named as empty, and the list reader checks
    // first for an array and then each element.
    const struct
    {
        const char* body;
        const char* reader; // object, array or list
        const char* error;
    } cases[] = {
        {"[1,2]", "object", "answer of /api/x: expected a JSON object, got a JSON array"},
        {"null", "object", "answer of /api/x: expected a JSON object, got null"},
        {"\"abc\"", "array", "answer of /api/x: expected a JSON array, got a JSON string"},
        {"1", "array", "answer of /api/x: expected a JSON array, got a JSON number"},
        {"", "object", "answer of /api/x: expected JSON, got an empty answer"},
        {"<html><body>Bad Gateway</body></html>", "array",
         "answer of /api/x: expected JSON, got \"<html><body>Bad Gateway</body></html>\""},
        {"{\"a\":", "object", "answer of /api/x: expected JSON, got \"{\"a\":\""},
        {"{\"VarName\":\"a\"}", "list", "answer of /api/x: expected a JSON array, got a JSON object"},
        {"[1]", "list", "answer of /api/x: expected a list of VarName/VarValue objects, got a JSON number in the list"},
    };
    for (const auto& c : cases) {
        const QByteArray body(c.body);
        const QString reader = QString::fromLatin1(c.reader);
        const QString error = errorOf([&] {
            // Any reader name other than object or array goes to the name/value list reader.
            if (reader == "object")
                ApiAnswer::object(body, "/api/x");
            else if (reader == "array")
                ApiAnswer::array(body, "/api/x");
            else
                ApiAnswer::nameValueList(body, "/api/x");
        });
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.body;
    }
    // A long answer is cut in the message.
    const QString long_ = errorOf([] { ApiAnswer::array(QByteArray(5000, 'x'), "/api/x"); });
    EXPECT_LT(long_.size(), 100);
    EXPECT_TRUE(long_.endsWith("...\"")) << long_.toStdString();
}

// served writes the bytes to a scratch file, publishes it with the server's admin "report put"
// command (0 means it was accepted), and downloads it again by name.
class ZippedAnswerTest : public ServerTest
{
protected:
    // Publishes the bytes as a report file and fetches them back with a token, as the server sends them.
    QByteArray served(const QString& name, const QByteArray& bytes)
    {
        const QString path = scratch("files") + name;
        writeTextFile(path, bytes);
        EXPECT_EQ(server().admin({"report", "put", path}), 0);
        return get("/api/report/download?filename=" + name).body;
    }
    // Each call sets up a new client, session and token. The checks are EXPECT, not ASSERT, so a
    // failed login still sends the request and the test fails later.
    HttpResponse get(const QString& path)
    {
        HttpClient client;
        OAuthClient oauth(client);
        EXPECT_TRUE(SetupSessionAuth(client, oauth, settings(), SchoolAccountSource(), deployment()));
        EXPECT_TRUE(obtainToken(oauth).ok);
        return client.get(server().url() + path);
    }
};

TEST_F(ZippedAnswerTest, ReferenceRowsUnzipAfterNineBytes)
{
    const HttpResponse answer = get("/api/referensi/kode?last_update=19010101000000");
    ASSERT_EQ(answer.status, 200);
    // The dev server's reference-code endpoint answers in zipped form. zippedArray skips the
    // prefix, unzips the entry "data" and reads it as a JSON array of row objects.
    const auto rows = ApiAnswer::zippedArray(answer.body, "/api/referensi/kode");
    ASSERT_GT(rows.size(), 0u);
    EXPECT_TRUE(rows[0].is_object());

    // The archive puts "readme" before "data", so this shows that the reader finds "data" by its
    // name and not by its position.
    const auto own = ApiAnswer::zippedArray(
        served("good.zip", zippedAnswer({{"readme", "x"}, {"data", R"([{"kode":"1.01"}])"}})), "/api/x");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(ApiAnswer::text(own[0], "kode"), QStringLiteral("1.01"));
}

TEST_F(ZippedAnswerTest, ShortOrWithoutDataRaisesAClearError)
{
    // "ZIPPED-0" is 8 bytes, one fewer than the prefix, and the message gives that count.
    EXPECT_EQ(errorOf([&] { ApiAnswer::unzipData(served("short.bin", "ZIPPED-0"), "/api/referensi/kode"); }),
              QStringLiteral("answer of /api/referensi/kode: expected zipped JSON, got only 8 bytes"));
    EXPECT_EQ(errorOf([&] {
                  ApiAnswer::unzipData(served("nodata.zip", zippedAnswer({{"rows", "[]"}})), "/api/referensi/kode");
              }),
              QStringLiteral("answer of /api/referensi/kode: expected zipped JSON, the archive has no entry \"data\""));
    // After the prefix, 200 junk bytes cannot be read as an archive. Only the start of the message
    // is fixed, so startsWith is used.
    EXPECT_TRUE(errorOf([&] {
                    ApiAnswer::unzipData(served("junk.bin", QByteArray(200, 'j')), "/api/x");
                }).startsWith("answer of /api/x: expected zipped JSON, the archive cannot be read"));
    EXPECT_EQ(errorOf([&] {
                  // No server is needed here. The archive unzips, but "data" holds an object, so
                  // the array check fails with the same text the plain array reader gives.
                  ApiAnswer::zippedArray(zippedAnswer({{"data", "{\"a\":1}"}}), "/api/x");
              }),
              QStringLiteral("answer of /api/x: expected a JSON array, got a JSON object"));
}

} // namespace
