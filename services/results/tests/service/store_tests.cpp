// The store on the engine of this run (SQLite or PostgreSQL): runs kept once, a result file
// completing its address's run, ranks with ties, filters, pages, the distribution's buckets,
// migrations, and a run that fails half-way leaving nothing behind.
#include "address_run.h"
#include "json_run.h"
#include "store.h"
#include "test_database.h"
#include "viewer_address.h"

#include <gtest/gtest.h>

using namespace results;
using namespace results_test;

namespace {

results::Run address_run(const std::string &query) {
    results::Run run;
    std::optional<std::string> error = run_from_address(query, run);
    if (error)
        throw std::runtime_error(*error);
    return run;
}

// A run with a chip, a processor and mode rates of its own.
results::Run made_run(int total, const std::string &chip, const std::string &cpu, int mode1) {
    return address_run("a=Windows&b=" + cpu + "&e=" + chip + "&m=" + std::to_string(mode1) + " 0 0 0&r=" +
                       std::to_string(total));
}

class StoreTest : public testing::Test {
protected:
    std::string db = fresh_database();
    std::unique_ptr<Store> store = open_store(db, 4);
};

} // namespace

TEST_F(StoreTest, ARunIsKeptOnceHoweverOftenItArrives) {
    results::Run run = made_run(1200, "ChipA", "CpuA", 60);
    Submission first = store->submit(run);
    EXPECT_TRUE(first.stored);
    Submission again = store->submit(run);
    EXPECT_FALSE(again.stored);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(store->count(), 1);
    std::optional<StoredRun> stored = store->find(first.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->run.pc, run.pc);
    EXPECT_EQ(stored->run.total, 1200);
    EXPECT_EQ(*stored->run.modes, (ModeRates{60, 0, 0, 0}));
    EXPECT_FALSE(store->find(first.id + 1));
}

TEST_F(StoreTest, AResultFileCompletesTheRunItsAddressSentBefore) {
    bench::BenchResult result = sample_result();
    std::u16string address = viewer_address(result);
    results::Run fromAddress, fromFile;
    ASSERT_FALSE(run_from_address(sent_query(address), fromAddress));
    ASSERT_FALSE(run_from_result_json(bench::result_json(result), fromFile));
    fromAddress.pc["o"] = fromFile.pc["o"]; // a character of the model went as '?'
    fromAddress.addressKey = fromFile.addressKey;

    Submission sent = store->submit(fromAddress);
    Submission posted = store->submit(fromFile);
    EXPECT_TRUE(posted.stored);
    EXPECT_EQ(posted.id, sent.id);
    EXPECT_EQ(store->count(), 1);
    EXPECT_EQ(store->find(sent.id)->run.details, fromFile.details);
    // The file again, or the address again: still the one run.
    EXPECT_EQ(store->submit(fromFile).id, sent.id);
    EXPECT_FALSE(store->submit(fromAddress).stored);

    // Another run of the same machine with the same figures is a new file, and a new run.
    result.started = "2026-12-09T08:00:00";
    results::Run secondFile;
    ASSERT_FALSE(run_from_result_json(bench::result_json(result), secondFile));
    Submission second = store->submit(secondFile);
    EXPECT_TRUE(second.stored);
    EXPECT_NE(second.id, sent.id);
    EXPECT_EQ(store->count(), 2);
}

TEST_F(StoreTest, ListsRankTiesTogetherFilterAndPage) {
    const struct {
        int total;
        const char *chip, *cpu;
        int mode1;
    } runs[] = {{900, "ChipA", "CpuA", 30}, {1500, "ChipB", "CpuA", 80}, {1200, "ChipA", "CpuB", 0},
                {1500, "ChipA", "CpuA", 70}, {700, "ChipB", "CpuB", 20}};
    std::vector<int64_t> ids;
    for (const auto &r : runs)
        ids.push_back(store->submit(made_run(r.total, r.chip, r.cpu, r.mode1)).id);

    ListPage all = store->list(ListQuery{});
    ASSERT_EQ(all.runs.size(), 5u);
    EXPECT_EQ(all.matching, 5);
    // By total, then the earlier run first; equal totals share a rank.
    EXPECT_EQ(all.runs[0].id, ids[1]);
    EXPECT_EQ(all.runs[1].id, ids[3]);
    EXPECT_EQ(all.runs[0].rank, 1);
    EXPECT_EQ(all.runs[1].rank, 1);
    EXPECT_EQ(all.runs[2].rank, 3);
    EXPECT_EQ(all.runs[4].total, 700);

    ListQuery chipA;
    chipA.chip = "ChipA";
    ListPage a = store->list(chipA);
    ASSERT_EQ(a.runs.size(), 3u);
    EXPECT_EQ(a.runs[0].total, 1500);
    EXPECT_EQ(a.runs[2].total, 900);
    chipA.cpu = "CpuB";
    EXPECT_EQ(store->list(chipA).runs.size(), 1u);

    ListQuery byMode1;
    byMode1.sort = SortKey::Mode1;
    ListPage m = store->list(byMode1);
    ASSERT_EQ(m.runs.size(), 4u); // the run that did not test mode 1 is not on its list
    EXPECT_EQ((*m.runs[0].modes)[0], 80);
    EXPECT_EQ((*m.runs[3].modes)[0], 20);

    // Page 2 of pages of two: ranks go on from page 1, ties across the page break included.
    ListQuery paged;
    paged.limit = 2;
    paged.page = 2;
    ListPage p2 = store->list(paged);
    ASSERT_EQ(p2.runs.size(), 2u);
    EXPECT_EQ(p2.runs[0].rank, 3);
    paged.limit = 1;
    paged.page = 2;
    EXPECT_EQ(store->list(paged).runs[0].rank, 1);
    paged.page = 6;
    EXPECT_TRUE(store->list(paged).runs.empty());
}

TEST_F(StoreTest, StandingCountsAllRunsAndRunsOfTheSameChip) {
    for (int total : {300, 1005, 1009, 1010, 2500})
        store->submit(made_run(total, total == 2500 ? "Other" : "ChipA", "Cpu", 10));
    results::Run mine = made_run(1007, "ChipA", "Cpu", 11);
    StoredRun stored = *store->find(store->submit(mine).id);
    Standing s = store->standing(stored);
    EXPECT_EQ(s.runs, 6);
    EXPECT_EQ(s.rank, 4); // 2500, 1010, 1009 beat it; 1005 in the same bucket does not
    EXPECT_EQ(s.chipRuns, 5);
    EXPECT_EQ(s.chipRank, 3);

    std::vector<Bucket> buckets = store->buckets();
    ASSERT_EQ(buckets.size(), 4u);
    EXPECT_EQ(buckets[1].bucket, 100);
    EXPECT_EQ(buckets[1].runs, 3);

    results::Run noChip = address_run("a=Windows&r=5");
    Standing cut = store->standing(*store->find(store->submit(noChip).id));
    EXPECT_EQ(cut.rank, 7);
    EXPECT_EQ(cut.chipRuns, 0);
}

TEST_F(StoreTest, ARunThatFailsHalfWayLeavesNothing) {
    // The run's row goes in first, its bucket second: make the second step fail.
    run_sql(db,
            "CREATE TRIGGER refuse_bucket BEFORE INSERT ON total_buckets WHEN NEW.bucket = 99 "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;",
            "CREATE FUNCTION refuse_bucket() RETURNS trigger AS $$ BEGIN IF NEW.bucket = 99 THEN "
            "RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql; "
            "CREATE TRIGGER refuse_bucket BEFORE INSERT ON total_buckets FOR EACH ROW EXECUTE FUNCTION refuse_bucket();");
    store->submit(made_run(500, "ChipA", "Cpu", 1));
    EXPECT_THROW(store->submit(made_run(995, "ChipA", "Cpu", 1)), StoreError);
    EXPECT_EQ(store->count(), 1);
    EXPECT_EQ(store->list(ListQuery{}).runs.size(), 1u);
    // The store goes on working after the failure.
    EXPECT_TRUE(store->submit(made_run(600, "ChipA", "Cpu", 1)).stored);
    EXPECT_EQ(store->list(ListQuery{}).runs.size(), 2u);
}

TEST_F(StoreTest, MigrationsRunOnceAndANewerSchemaIsRefused) {
    store->submit(made_run(500, "ChipA", "Cpu", 1));
    store.reset();
    store = open_store(db, 2); // opening again migrates nothing and keeps the runs
    EXPECT_EQ(store->count(), 1);
    run_sql(db, "INSERT INTO schema_migrations VALUES (999, 'from the future', 0);",
            "INSERT INTO schema_migrations VALUES (999, 'from the future', 0);");
    try {
        open_store(db, 1);
        FAIL() << "a database of a newer schema was opened";
    } catch (const StoreError &error) {
        EXPECT_NE(std::string(error.what()).find("newer than this program knows"), std::string::npos) << error.what();
    }
}

TEST(StoreOpen, UnknownAddressesAndUnreachableServersAreClearErrors) {
    EXPECT_THROW(open_store("mysql://x", 1), StoreError);
    EXPECT_THROW(open_store("sqlite:", 1), StoreError);
    EXPECT_THROW(open_store("sqlite:/no/such/folder/x.db", 1), StoreError);
    try {
        open_store("postgresql://nobody:secret@127.0.0.1:1/none?connect_timeout=5", 1);
        FAIL();
    } catch (const StoreError &error) {
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << "the password is not shown";
    }
}
