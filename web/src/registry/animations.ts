import type { AnimMeta } from './anim-meta';

/** The library's modules in display order; nothing outside this list is reachable. */
export const ANIMATIONS: readonly AnimMeta[] = [
  {
    id: "materials-tetrahedron",
    title: "材料关系四面体",
    tags: ["材料科学基础", "四要素模型", "交互3D"],
    summary:
      "成分 · 工艺 · 组织 · 性能——材料科学四要素耦合模型：拖拽旋转 3D 四面体，悬停棱查看耦合关系，可全屏演示。",
    description:
      "材料科学四个核心要素构成四面体的顶点，六条棱代表两两之间的耦合关系。这是材料设计最经典的框架：任一要素的变化都会沿棱传导至其余要素。拖拽旋转（默认自动旋转），悬停棱可查看关系名称，全屏模式适合课堂演示。",
    version: "1.0.0",
    addedAt: "2026-10-07",
    thumb: "animations/materials-tetrahedron/thumb.svg",
  },
  {
    id: "fig-strength-density-evolution",
    title: "材料强度密度比演进",
    titleEn: "Strength-to-Weight Evolution (1600–2000)",
    tags: ["图表复刻", "力学性能", "材料科学基础"],
    summary:
      "比强度随年代的进展——现代先进材料的强度已比原始材料提高约 50 倍。",
    description:
      "从石料、木材、青铜、铸铁、钢到铝、复合材料、碳纤维与芳香族酰胺纤维，比强度（强度/密度，ln×10⁶）随年代单调爬升；现代先进材料将比强度提高约 50 倍。",
    version: "1.0.0",
    addedAt: "2026-10-07",
    thumb: "animations/fig-strength-density-evolution/thumb.png",
    kind: "figure",
  },
  {
    id: "fig-engine-temperature-evolution",
    title: "发动机工作温度演进",
    titleEn: "Engine Operating Temperature (1900–1985)",
    tags: ["图表复刻", "高温材料", "材料科学基础"],
    summary:
      "从蒸汽机到现代涡轮喷气发动机：现代材料使发动机工作温度急剧上升，理论效率大大提高。",
    description:
      "1900 年蒸汽机约 210℃ 起步，经 30 年代气冷式航空发动机，到 1985 年现代涡轮喷气发动机约 1220℃——材料耐温能力的每一次突破都直接抬高发动机的理论效率。",
    version: "1.0.0",
    addedAt: "2026-10-07",
    thumb: "animations/fig-engine-temperature-evolution/thumb.png",
    kind: "figure",
  },
  {
    id: "fig-cutting-tool-speed",
    title: "切削刀具材料切削速度趋势",
    titleEn: "Cutting Speed of Tool Materials (1750–2000)",
    tags: ["图表复刻", "刀具材料", "材料科学基础"],
    summary:
      "从碳素工具钢到多晶金刚石：刀具材料的迭代推动切削速度量级式提升（对数刻度）。",
    description:
      "碳素工具钢、高速钢、钨钴铬硬质合金、烧结碳化钨、金属陶瓷、立方氮化硼、多晶金刚石、陶瓷——每一次刀具材料革新都使 lg[切削速度] 跃升一个台阶。",
    version: "1.0.0",
    addedAt: "2026-10-07",
    thumb: "animations/fig-cutting-tool-speed/thumb.png",
    kind: "figure",
  },
  {
    id: "fig-blade-materials-history",
    title: "叶片材料的发展历程",
    titleEn: "Turbine Blade Materials (1950–2020)",
    tags: ["图表复刻", "高温材料", "材料科学基础"],
    summary:
      "从普通铸件到陶瓷复合材料：上下双曲线围出每类叶片材料的温度区间带——实线带止于右缘＝沿用至今（单晶、隔热涂层），虚线带＝未服役（共晶、纤维增强、碳-碳），箭头指向区间中部。",
    description:
      "沿用原图「上下两条曲线表示一类材料」的区间带语言：普通铸件、定向凝固、单晶、共晶、弥散强化/纤维增强超级合金，再到隔热涂层、碳-碳与陶瓷复合材料，各以淡色带呈现表面温度上下限，品红箭头指向两线之间的区间中部。单晶与隔热涂层带延伸至右缘（沿用至今，单晶侧注记二代/三代/四代持续抬升）；共晶、纤维增强、碳-碳为虚线带——未在服役发动机叶片上应用（研究/试验）；最热端的陶瓷复合材料带以趋势箭头指向未来。每一次工艺与材料革新都将叶片表面温度抬升一个台阶。",
    version: "1.2.0",
    addedAt: "2026-10-07",
    thumb: "animations/fig-blade-materials-history/thumb.png",
    kind: "figure",
  },
  {
    id: "fig-specific-strength-vs-mach",
    title: "比强度与对应的马赫数",
    titleEn: "Specific Strength vs Mach Number",
    tags: ["图表复刻", "复合材料", "力学性能"],
    summary:
      "飞行马赫数越高、气动加热越严酷——八类结构材料的可用比强度随速度分化。",
    description:
      "树脂基/铝基/钛基复合材料、铝、不锈钢、钛、先进碳碳材料与高温合金的比强度带随马赫数的延展与退化：速度越高，可选材料越少、要求越高。",
    version: "1.0.0",
    addedAt: "2026-10-07",
    thumb: "animations/fig-specific-strength-vs-mach/thumb.png",
    kind: "figure",
  },
  {
    id: "fig-specific-strength-vs-temperature",
    title: "比强度和工作温度的比较",
    titleEn: "Specific Strength vs Service Temperature",
    tags: ["图表复刻", "复合材料", "高温材料"],
    summary:
      "碳/碳、陶瓷基、金属基等先进材料同时具备高比强度与高工作温度，远超传统钛合金/高温合金包络。",
    description:
      "以工作温度对比各类材料的比强度：传统材料（钛合金和高温合金）的包络随比强度增大而迅速收缩；陶瓷、金属间化合物及其复合材料、陶瓷基复合材料与碳/碳复合材料把可用域推进到高比强度×高温度象限。",
    version: "1.0.0",
    addedAt: "2026-10-07",
    thumb: "animations/fig-specific-strength-vs-temperature/thumb.png",
    kind: "figure",
  },
  {
    id: "fig-high-temp-composites-timeline",
    title: "高温复合材料应用年代预测",
    titleEn: "High-Temperature Composites Timeline (1960–2020)",
    tags: ["图表复刻", "复合材料", "高温材料"],
    summary:
      "在先进发动机上各类高温复合材料的使用温度与应用年代时间窗预测。",
    description:
      "纤维增韧聚合物→低温 MMC→高温 MMC→CMC→C/C：可用温度逐代抬升，各类材料各有其应用年代时间窗。",
    version: "1.0.0",
    addedAt: "2026-10-07",
    thumb: "animations/fig-high-temp-composites-timeline/thumb.png",
    kind: "figure",
  },
  {
    id: "geologic-24-hour-clock",
    title: "地质年代 24 小时钟",
    titleEn: "Geologic 24-Hour Clock",
    tags: ["图表复刻", "地球科学", "交互时间轴"],
    summary:
      "把地球约 46 亿年历史压缩成一昼夜：宙环带 + 显生宙楔 + 12 个关键事件的教学图复刻。",
    description:
      "0 点为地球形成、24 点为现在，1 小时约相当于 1.9 亿年。环带按宙着多巴胺亮色：冥古宙（芒果黄）、太古宙（汽水橙）、元古宙（苏打青）、显生宙（紫蓝），泡泡糖粉楔形为显生宙“爆发式”展开；最古老岩石、原核生物、藻类光合作用、真核与多细胞生物、动植物登陆直至人类出现共 12 个事件按钟面布点。悬停查看事件与宙说明，演示播放沿钟面扫过 46 亿年。",
    version: "1.0.0",
    addedAt: "2026-10-13",
    thumb: "animations/geologic-24-hour-clock/thumb.png",
  },
  {
    id: "fig-material-start-time",
    title: "人类使用不同材料的开始时间",
    titleEn: "When Humanity Started Using Different Materials",
    tags: ["图表复刻", "材料科学基础", "材料发展史"],
    summary:
      "从石器到先进复合材料九类材料进入人类文明的对数时间轴（距今 100 万年 → 今天）。",
    description:
      "对数时间轴（距今 100 万年 → 今天）上的九个节点：石器（100 万年前）、陶器（约 1 万年前）、青铜（公元前 5000 年）、铁器（公元前 1200 年）、水泥（公元 0 年）、钢（1800 年）、高分子材料（20 世纪初）、硅（1950 年）、先进复合材料（21 世纪）；时间十进位刻度直接标在时间梁下（梁即轴，「1 年前」即橙色今天门线），节点色按先后取 series、最新一类以 warn 收尾。项目统一汽水苏打主题。",
    version: "1.2.1",
    addedAt: "2026-10-14",
    thumb: "animations/fig-material-start-time/thumb.png",
    kind: "figure",
  },
  {
    id: "fig-materials-rel-importance",
    title: "工程材料历史随时间推移的相对重要性示意图",
    titleEn: "Relative Importance of Engineering Materials Through History",
    tags: ["图表复刻", "材料发展史", "复合材料"],
    summary:
      "金属、高分子、复合材料、陶瓷四大类的此消彼长（时间轴为非线性示意刻度）。",
    description:
      "时间轴为非线性示意刻度（10000 公元前 → 2020）：金属类自青铜、钢铁至新型耐热合金长期居首；高分子与复合材料自 20 世纪起快速上升；陶瓷类从传统陶器演进到先进功能陶瓷。四大类厚带的此消彼长构成工程材料选择的版图。",
    version: "1.0.0",
    addedAt: "2026-10-14",
    thumb: "animations/fig-materials-rel-importance/thumb.png",
    kind: "figure",
  },
  {
    id: "materials-origin-map",
    title: "砚汀学院生源地图",
    titleEn: "Student Origin Map (Materials & Chemical Engineering)",
    tags: ["生源地", "信息地图", "交互地图"],
    summary:
      "砚汀学院 2026 级 176 名新生从 23 个省级行政区、156 个区县汇入新疆和田县——涟漪生源点、错峰飞线与统计卡构成的信息地图。",
    description:
      "以中国省级底图为背景，156 个生源区县按人数渲染为大小不一的涟漪圆点；播放时飞线自各生源点错峰绘入，彗星尾迹持续流向目的地和田县。悬停查看区县与省域生源统计，滚轮缩放、拖拽平移、双击复位，可全屏演示。数据为砚汀学院全体新生（身份证前 6 位行政区划码聚合）的区县级计数，不含个人信息。单专业视图见「材料科学与工程生源地图」。",
    version: "1.0.1",
    addedAt: "2026-10-15",
    thumb: "animations/materials-origin-map/thumb.png",
  },
  {
    id: "mse-origin-map",
    title: "材料科学与工程生源地图",
    titleEn: "Student Origin Map (Materials Science & Engineering)",
    tags: ["生源地", "信息地图", "交互地图"],
    summary:
      "材料科学与工程专业 2026 级 88 名新生从 16 个省级行政区、83 个区县汇入新疆和田县——仅呈现本专业生源的单专业视图。",
    description:
      "砚汀学院生源地图的专业细分版：名单按「材料科学与工程」专业过滤后（88 人）重新聚合，83 个生源区县按人数渲染为大小不一的涟漪圆点；播放时飞线自各生源点错峰绘入，彗星尾迹持续流向目的地和田县。底图与交互和全院版完全一致——悬停查看区县与省域生源统计，滚轮缩放、拖拽平移、双击复位，可全屏演示。数据为身份证前 6 位行政区划码聚合的区县级计数，不含个人信息。",
    version: "1.0.0",
    addedAt: "2026-10-22",
    thumb: "animations/mse-origin-map/thumb.png",
  },
  {
    id: "xj-enterprise-map",
    title: "新疆实习企业分布图",
    titleEn: "Xinjiang Internship Enterprise Map",
    tags: ["信息地图", "交互地图", "实习就业"],
    summary:
      "270 家材料与化工企业在疆 284 个基地的分布信息地图——按 12 类行业着色，点击点位弹出企业详情浮窗。",
    description:
      "以新疆 14 地州市矢量底图呈现实习调研企业的空间分布：284 个基地点位按行业类别着色（色板与调研应用同源），悬停查看企业与地州统计，点击点位弹出企业详情浮窗（基地与点位精度、简介、产品产能、招聘岗位、信息来源），多基地企业可在浮窗内切换基地。滚轮缩放（点位屏幕尺寸恒定，密集区可分辨）、拖拽平移、双击复位，可全屏演示。数据来自霁禾数据包，构建期预投影注入，重跑脚本即同步最新数据。",
    version: "1.0.0",
    addedAt: "2026-10-22",
    thumb: "animations/xj-enterprise-map/thumb.png",
  },
  {
    id: "microscope-3d",
    title: "显微镜 3D 模型",
    titleEn: "Microscope Interactive 3D",
    tags: ["交互3D", "金相实验"],
    summary:
      "教学显微镜整机 3D 模型——拖拽旋转、滚轮缩放，观察底座照明、载物台、物镜转换器与目镜头。",
    description:
      "实验室教学显微镜（双目观察头 + 照相接口 + 照明底座）整机结构展示：可拖拽旋转、滚轮/双指缩放，正视/俯视一键切换，可全屏演示。金相实验课熟悉显微镜各部件空间关系的辅助教具。GLB 模型以 base64 内嵌、WebGL2 直渲，保持单文件零依赖（3D 模型：Lumifa 程序化生成的教学显微镜模型）。",
    version: "1.0.0",
    addedAt: "2026-10-18",
    thumb: "animations/microscope-3d/thumb.png",
  },
  {
    id: "microscope-turret",
    title: "物镜转动演示",
    titleEn: "Objective Turret Demo",
    tags: ["交互3D", "金相实验"],
    summary:
      "物镜转换器分档转动演示——四个物镜随卡档依次转入光位，配合倍率标注演示显微镜换档操作。",
    description:
      "基于整机模型的物镜转换器（nosepiece）分档转动动画：转盘塔身与四个物镜绕竖直轴整体转位，每次换档带卡档回弹到位，状态栏同步示意倍率（4×/10×/40×/100×）。可自动演示循环、手动步进、拖拽旋转与滚轮缩放观察，可全屏。金相实验课讲解显微镜换档操作与物镜选择的辅助教具。GLB 以 base64 内嵌、WebGL2 直渲，保持单文件零依赖（3D 模型：Lumifa 程序化生成的教学显微镜模型）。",
    version: "1.0.0",
    addedAt: "2026-10-18",
    thumb: "animations/microscope-turret/thumb.png",
  },
];
