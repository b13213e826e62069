#!/usr/bin/env python3
"""Writes catalogue.json, the sample catalogue of the local catalogue service.

Run it from any folder: python3 server/data/make_catalogue.py
The names and texts are invented. "{base}" stands for the service's own base address and is
filled in by the service when it answers.
"""
import json
import os

BASE = "{base}"


def escaped(obj):
    """JSON text whose quotes are escaped as backslash-quote, as the home lists carry it."""
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":")).replace('"', '\\"')


def poster(n, absolute=False):
    path = "/upload/poster/p%02d.jpg" % n
    return BASE + "/TundraStage" + path if absolute else path


# Top categories (getClass on the class endpoint) and their children (getFirstChildType).
CLASSES = [
    ("1", "电影", ["动作", "喜剧", "爱情", "科幻"]),
    ("2", "电视剧", ["古装", "都市", "悬疑"]),
    ("3", "综艺", ["真人秀", "访谈", "选秀"]),
    ("4", "动漫", ["热血", "治愈"]),
    ("5", "纪录片", ["自然", "人文"]),
    ("6", "少儿", ["益智", "儿歌"]),
    ("7", "体育", ["足球", "篮球"]),
    ("8", "音乐", ["演唱会", "MV"]),
]

classes = []
children = {}
category = {}  # child id -> category object as titles carry it
for index, (cid, name, kids) in enumerate(CLASSES):
    top = {"Id": cid, "Name": name, "Createtime": "2025-06-0%d 10:00:00" % (index % 9 + 1),
           "Icon": "/upload/icon/c%02d.png" % (index + 1) if index % 2 == 0
           else BASE + "/TundraStage/upload/icon/c%02d.png" % (index + 1)}
    classes.append(top)
    children[cid] = []
    for k, kid in enumerate(kids):
        kid_id = int(cid) * 100 + k + 1
        children[cid].append({"Id": kid_id, "Name": kid, "Createtime": "2025-06-10 09:00:00"})
        category[kid_id] = {"Id": str(kid_id), "Name": kid, "Createtime": "2025-06-10 09:00:00",
                            "Icon": "", "Parent": {"Id": cid, "Name": name,
                                                   "Createtime": top["Createtime"]}}

# Play sources.
SOURCES = {
    "r1": {"Id": "1", "Name": "极速源", "Createtime": "2025-05-01 08:00:00", "Picture": "/upload/logo/r01.png"},
    "r2": {"Id": "2", "Name": "高清源", "Createtime": "2025-05-01 08:00:00",
           "Picture": BASE + "/TundraStage/upload/logo/r02.png"},
    "r3": {"Id": "3", "Name": "备用源", "Createtime": "2025-05-01 08:00:00", "Picture": "/upload/logo/r03.png"},
}

# Address fragments that mark addresses needing the stepwise exchange, and the exchanges. The marked
# addresses are relative, so that even a client that wrongly maps one stays on the service.
EXTRA = ["/outside/qiyun/", "/outside/huaxia/"]
RESOLUTIONS = [
    {"Url": "/outside/qiyun/v/880101.html", "Passes": 1, "Target": "/media/v02.mp4"},
    {"Url": "/outside/huaxia/play/77310.html", "Passes": 3, "Target": "/media/v03.mp4"},
]


def address(url, source, invalid="0"):
    return {"Url": url, "Createtime": "2025-07-01 12:00:00", "Invalid": invalid, "Resource": SOURCES[source]}


def episode(eid, name, tag, urls, intro=""):
    return {"Id": eid, "Name": name, "Tag": tag, "Createtime": "2025-07-01 12:00:00",
            "Introduction": intro, "Urls": urls}


VIDEOS = ["/media/v01.mp4", "/media/v02.mp4", "/media/v03.mp4"]
MISSING = "/media/v09-missing.mp4"

titles = []
details = {}


def add_title(tid, name, kid, pic, intro, actor, year, score, episodes, share=None, tag=None,
              watch=1000, created="2025-08-01 10:00:00", third="0", can_save="1", finish="1"):
    obj = {"Id": tid, "Picture": pic, "Name": name, "Introduction": intro, "Duration": "45",
           "MainActor": actor, "Year": year, "VideoType": category[kid], "Qulity": "高清",
           "Createtime": created, "Score": score, "WatchCount": str(watch), "ThirdType": third,
           "Beizhu": "", "Finish": finish, "CanSave": can_save}
    if tag is not None:
        obj["Tag"] = tag
    if share is not None:
        obj["Share"] = share
    titles.append(obj)
    detail = {k: v for k, v in obj.items() if k not in ("Share", "Beizhu")}
    detail["VideoDetailList"] = episodes
    details[tid] = detail


def series(prefix, count, sources_of):
    return [episode("%s%02d" % (prefix, n), "第%d集" % n, str(n), sources_of(n)) for n in range(1, count + 1)]


# A series of 45 episodes: the first episode's first source names a missing file.
add_title("1001", "长河往事", 201, poster(1), "江南小镇的三代人，在长河两岸守着一间老茶馆。", "林一舟,苏晚", "2025", "9.1",
          series("1001", 45, lambda n: [address(MISSING, "r1"), address(VIDEOS[0], "r2"), address(VIDEOS[1], "r3")]
                 if n == 1 else [address(VIDEOS[n % 3], "r1"), address(VIDEOS[(n + 1) % 3], "r2")]),
          watch=98000, created="2025-09-12 20:00:00", tag="更新至45集")


# A series of 21 episodes: episode 2 has an address marked invalid, episode 3 only invalid ones.
def urls_1002(n):
    if n == 2:
        return [address(VIDEOS[0], "r1", "1"), address(VIDEOS[1], "r2")]
    if n == 3:
        return [address(VIDEOS[1], "r1", "1"), address(VIDEOS[2], "r2", "1")]
    return [address(VIDEOS[n % 3], "r2")]


add_title("1002", "都市微光", 202, poster(2, absolute=True), "写字楼里的年轻人，在城市的夜色里寻找各自的光。", "周予安", "2025", "8.4",
          series("1002", 21, urls_1002), share="0", watch=65000, created="2025-10-02 20:00:00")

# A variety title of 30 episodes; its category's root is 综艺.
add_title("1003", "星光周末秀", 301, poster(3), "", "主持人阿星", "2025", "7.9",
          [episode("1003%02d" % n, "星光周末秀 第%d期" % n, "2025%02d%02d期" % (n % 12 + 1, n % 28 + 1),
                   [address(VIDEOS[n % 3], "r1")], "本期嘉宾挑战第%d关，笑料不断。" % n) for n in range(1, 31)],
          share="1", watch=72000, created="2025-11-20 19:30:00")

# A film of one episode.
add_title("1004", "雪域迷踪", 101, poster(4, absolute=True), "一支科考队在雪山深处迷失方向，一段尘封的往事随之浮出。", "韩野,白露", "2024",
          "8.8", [episode("100401", "雪域迷踪", "正片", [address(VIDEOS[2], "r1")])], share="2", watch=54000,
          created="2025-07-18 12:00:00")

# Films whose first address needs the stepwise exchange: one pass and three passes.
add_title("1005", "云端密码", 104, poster(5), "一串来自云端的密码，把两个陌生人卷入了同一场追逐。", "沈墨", "2025", "7.6",
          [episode("100501", "云端密码", "正片", [address(RESOLUTIONS[0]["Url"], "r2"), address(VIDEOS[0], "r1")])],
          watch=31000, created="2025-08-30 12:00:00")
add_title("1006", "暗河回声", 203, poster(6), "十年前的一桩旧案，在一段录音里重新响起。", "陆川,叶青", "2025", "8.2",
          [episode("100601", "暗河回声 第1集", "1", [address(RESOLUTIONS[1]["Url"], "r3"), address(VIDEOS[1], "r2")]),
           episode("100602", "暗河回声 第2集", "2", [address(VIDEOS[2], "r1")])],
          watch=42000, created="2025-09-01 12:00:00")

# Further titles so that lists and searches run over several pages.
FILLER = [
    ("星河护卫队", 104), ("江湖夜雨", 101), ("笑傲人间", 102), ("春日来信", 103), ("星河往事", 201),
    ("长街烟火", 202), ("迷雾之城", 203), ("少年热血录", 401), ("云朵小镇", 402), ("大河之源", 501),
    ("古城记忆", 502), ("聪明的小狐狸", 601), ("童谣星球", 602), ("绿茵传奇", 701), ("篮下风云", 702),
    ("星河演唱会", 801), ("夏日MV精选", 802), ("星河奇遇记", 402), ("都市速递", 202), ("笑声不断", 102),
    ("星河访谈录", 302), ("新声代", 303), ("真人大挑战", 301), ("山海之间", 501), ("星河少年", 401),
    ("风起长安", 201), ("夜航船", 203), ("快乐星期天", 301),
]
for i, (name, kid) in enumerate(FILLER):
    tid = str(2001 + i)
    count = i % 3 + 1
    add_title(tid, name, kid, poster(i % 12 + 1, absolute=(i % 2 == 1)), "%s：一部关于坚持与相遇的作品。" % name,
              "演员%d" % (i + 1), str(2018 + i % 8), "%.1f" % (6.0 + (i * 7 % 40) / 10),
              [episode("%s%02d" % (tid, n), "%s 第%d集" % (name, n) if count > 1 else name, str(n) if count > 1 else "正片",
                       [address(VIDEOS[(i + n + s) % 3], "r%d" % (s + 1)) for s in range(i % 3 + 1)])
               for n in range(1, count + 1)],
              share=[None, "0", "1", "2"][i % 4], tag=("独家" if i % 5 == 0 else None), watch=500 + i * 997 % 30000,
              created="2025-%02d-%02d 10:00:00" % (i % 12 + 1, i % 27 + 1), third=str(i % 2))

by_id = {t["Id"]: t for t in titles}


def tile(n, tid, picture=""):
    return {"Id": str(n), "Picture": picture, "Video": by_id[tid]}


home_types = [
    {"Id": "1", "Name": "热播剧集", "HasMore": True, "Columns": 3, "IosControl": "MoreAndMoreViewController",
     "Params": escaped({"Id": "1", "Name": "热播剧集"}),
     "HomeVideoList": [tile(11, "1001"), tile(12, "1002"), tile(13, "1006"), tile(14, "2005"), tile(15, "2026"),
                       tile(16, "2019")]},
    {"Id": "2", "Name": "院线电影", "HasMore": True, "Columns": 2, "IosControl": "ClassDetailsViewController",
     "Params": escaped({"Id": "1", "Name": "电影"}),
     "HomeVideoList": [tile(21, "1004", "/upload/ad/a02.jpg"), tile(22, "1005"), tile(23, "2001"), tile(24, "2002")]},
    {"Id": "3", "Name": "综艺精选", "HasMore": False, "Columns": 3, "IosControl": "",
     "Params": escaped({"Id": "3", "Name": "综艺精选"}),
     "HomeVideoList": [tile(31, "1003"), tile(32, "2022"), tile(33, "2028")]},
    {"Id": "4", "Name": "内部福利", "HasMore": True, "Columns": 2, "IosControl": "MoreAndMoreViewController",
     "Params": escaped({"Id": "4", "Name": "内部福利"}),
     "HomeVideoList": [tile(41, "2016"), tile(42, "2017")]},
    {"Id": "5", "Name": "动漫天地", "HasMore": False, "Columns": 2, "IosControl": "ClassDetailsViewController",
     "Params": escaped({"Id": "4", "Name": "动漫"}),
     "HomeVideoList": [tile(51, "2008"), tile(52, "2009"), tile(53, "2025"), tile(54, "2018")]},
]

more_video = {
    "1": [t["Id"] for t in sorted(titles, key=lambda t: -int(t["WatchCount"]))],
    "2": [t["Id"] for t in titles if t["VideoType"]["Parent"]["Id"] == "1"],
    "3": [t["Id"] for t in titles if t["VideoType"]["Parent"]["Id"] == "3"],
    "4": ["2016", "2017", "2013", "2012"],
    "5": [t["Id"] for t in titles if t["VideoType"]["Parent"]["Id"] == "4"],
}

catalogue = {
    "pageSize": 12,
    "settings": {
        "ShareUrl": BASE + "/TundraStage/store/app.html",
        "ShareContent": "我在Corvanta看好剧，快来一起看",
        "CommentUrl": BASE + "/TundraStage/store/app.html",
        "NoticeContent": "该视频暂时无法播放，请稍后再试或切换其他来源。",
        "TuiGuang": BASE + "/TundraStage/store/promo.html",
        "IOSDownLoad": "1",
    },
    "userBanner": [
        {"Picture": "/upload/banner/b01.jpg", "Url": BASE + "/TundraStage/store/promo.html"},
        {"Picture": BASE + "/TundraStage/upload/banner/b02.jpg", "Url": BASE + "/TundraStage/store/app.html"},
    ],
    "adList": [
        {"Picture": "/upload/spread/s01.jpg", "Url": BASE + "/TundraStage/store/promo.html"},
        {"Picture": BASE + "/TundraStage/upload/spread/s02.jpg", "Url": BASE + "/TundraStage/store/app.html"},
    ],
    "notice": {"Content": "新剧《长河往事》全集上线，欢迎观看！", "Url": BASE + "/TundraStage/store/notice.html"},
    "homeAds": [
        {"Id": "1", "Title": "长河往事", "Picture": BASE + "/TundraStage/upload/ad/a01.jpg", "LinkType": 1,
         "Params": "", "Video": by_id["1001"]},
        {"Id": "2", "Title": "活动专区", "Picture": BASE + "/TundraStage/upload/ad/a02.jpg", "LinkType": 2,
         "Params": escaped({"url": BASE + "/TundraStage/store/promo.html"})},
        {"Id": "3", "Title": "暑期片单", "Picture": BASE + "/TundraStage/upload/ad/a03.jpg", "LinkType": 3,
         "Params": escaped({"title": "暑期片单", "id": "1"})},
    ],
    "homeTypes": home_types,
    "moreVideo": more_video,
    "classes": classes,
    "children": children,
    "hotTypes": [{"Type": category[k]} for k in (101, 201, 301, 102, 401, 203)],
    "hotStars": [{"Id": "1", "Name": "林一舟", "Picture": poster(7)}, {"Id": "2", "Name": "苏晚", "Picture": poster(8)}],
    "stars": {"1": ["1001", "2005", "2026"], "2": ["1001", "2004"]},
    "topics": {"1": ["1004", "1005", "2001", "2004", "2014"], "2": ["1003", "2022", "2023"]},
    "hotSearch": ["长河往事", "星河", "雪域迷踪", "综艺", "都市"],
    "guessLike": ["1001", "1003", "1004", "1002", "2001", "2018"],
    "titles": titles,
    "details": details,
    "extra": EXTRA,
    "resolutions": RESOLUTIONS,
    "live": {
        "classes": [
            {"Id": "1", "Name": "央视频道", "Icon": BASE + "/TundraStage/upload/icon/l01.png"},
            {"Id": "2", "Name": "卫视频道", "Icon": BASE + "/TundraStage/upload/icon/l02.png"},
            {"Id": "3", "Name": "地方频道", "Icon": BASE + "/TundraStage/upload/icon/l03.png"},
        ],
        "channels": {
            "1": [{"Id": "11", "Name": "星河综合", "Picture": BASE + "/TundraStage/upload/live/ch01.jpg"},
                  {"Id": "12", "Name": "星河新闻", "Picture": BASE + "/TundraStage/upload/live/ch02.jpg"},
                  {"Id": "13", "Name": "星河体育", "Picture": BASE + "/TundraStage/upload/live/ch03.jpg"}],
            "2": [{"Id": "21", "Name": "海岳卫视", "Picture": BASE + "/TundraStage/upload/live/ch04.jpg"},
                  {"Id": "22", "Name": "云川卫视", "Picture": BASE + "/TundraStage/upload/live/ch01.jpg"}],
            "3": [],
        },
        "programmes": ["早间新闻", "纪录片时间", "午间剧场", "体育快报", "综艺时刻", "晚间新闻", "黄金剧场", "深夜电影"],
        "programmeMinutes": 30,
    },
}

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "catalogue.json"), "w", encoding="utf-8") as f:
    json.dump(catalogue, f, ensure_ascii=False, indent=1)
    f.write("\n")
